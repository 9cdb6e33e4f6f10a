#include "linux/json_preferences_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "linux/private_files.h"

namespace tolva::linux_host {
namespace {

using nlohmann::json;
using platform::PreferenceValue;
using platform::PrivateFileStatus;

// What identifies one version of the file on disk.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Through a link, the target's identity: an edit of the target is a change too.
FileIdentity identityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && ::lstat(path.c_str(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

std::optional<PreferenceValue> toPreference(const json& value) {
    switch (value.type()) {
        case json::value_t::boolean: return PreferenceValue::boolean(value.get<bool>());
        case json::value_t::number_integer: return PreferenceValue::integer(value.get<std::int64_t>());
        case json::value_t::number_unsigned: {
            const auto whole = value.get<std::uint64_t>();
            if (whole <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return PreferenceValue::integer(static_cast<std::int64_t>(whole));
            }
            return PreferenceValue::real(static_cast<double>(whole));
        }
        case json::value_t::number_float: return PreferenceValue::real(value.get<double>());
        case json::value_t::string: return PreferenceValue::text(value.get<std::string>());
        case json::value_t::array: {
            PreferenceValue::Array items;
            for (const auto& item : value) {
                auto converted = toPreference(item);
                if (!converted) return std::nullopt;
                items.push_back(std::move(*converted));
            }
            return PreferenceValue::array(std::move(items));
        }
        default: return std::nullopt;
    }
}

// Nothing when the value cannot be written as JSON (a real that is not finite).
std::optional<json> toJson(const PreferenceValue& value) {
    if (const bool* flag = value.ifBoolean()) return json(*flag);
    if (const std::int64_t* whole = value.ifInteger()) return json(*whole);
    if (const double* real = value.ifReal()) {
        if (!std::isfinite(*real)) return std::nullopt;
        return json(*real);
    }
    if (const std::string* text = value.ifText()) return json(*text);
    json items = json::array();
    if (const PreferenceValue::Array* array = value.ifArray()) {
        for (const auto& item : *array) {
            auto converted = toJson(item);
            if (!converted) return std::nullopt;
            items.push_back(std::move(*converted));
        }
    }
    return items;
}

// Parses the settings text; a value nested deeper than kMaxDepth is not built (the conversions
// and copies of a document recurse once per level) and makes the whole text unusable.
// NOLINTNEXTLINE(bugprone-exception-escape): what may throw is inside json's own noexcept move and destructor
struct ParsedSettings {
    json document;
    bool tooDeep = false;
};

ParsedSettings parseSettings(const std::string& text) {
    ParsedSettings parsed;
    const json::parser_callback_t limitDepth = [&](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= JsonPreferencesStore::kMaxDepth) {
            parsed.tooDeep = true;
            return false;
        }
        return true;
    };
    parsed.document = json::parse(text, limitDepth, false);
    return parsed;
}

// One line per key, each value compact: short whatever the values hold, and easy to edit.
std::string settingsText(const json& document) {
    std::string text = "{";
    bool first = true;
    for (const auto& [key, value] : document.items()) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        text += json(key).dump();
        text += ": ";
        text += value.dump();
    }
    text += first ? "}\n" : "\n}\n";
    return text;
}

std::string getEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Creates every missing folder of `folder` with mode 0700.
bool makeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string localStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

}  // namespace

struct JsonPreferencesStore::State {
    std::string path;
    std::string folder;
    std::ostream* diagnostics;
    PosixPrivateFiles files{PosixPrivateFiles::Options{true, true, kMaxFileBytes}};

    mutable std::mutex mutex;
    bool loaded = false;
    FileIdentity identity;
    json document = json::object();
    // The file at `identity` exists but could not be used; it reads as empty.
    bool unusable = false;
    // The file could not even be opened for a reason that also stops a copy (a link, another owner).
    bool refused = false;
    std::string unusableReason;
    std::string lastError;

    void report(const std::string& message) const { *diagnostics << "tolva: " << message << std::endl; }

    // Reads the file again when it is not the one last read.
    void refresh() {
        FileIdentity now = identityOf(path);
        if (loaded && now == identity) return;
        loaded = true;
        identity = now;
        document = json::object();
        unusable = false;
        refused = false;
        unusableReason.clear();

        auto read = files.read(path);
        if (read.status == PrivateFileStatus::missing) return;
        if (read.status == PrivateFileStatus::ok) {
            ParsedSettings parsed = parseSettings(read.contents);
            if (parsed.tooDeep) {
                unusableReason = "it is nested deeper than " + std::to_string(kMaxDepth) + " levels";
            } else if (parsed.document.is_object()) {
                document = std::move(parsed.document);
                return;
            } else {
                unusableReason =
                    parsed.document.is_discarded() ? "it is not valid JSON" : "it does not hold a JSON object";
            }
        } else {
            refused = read.status == PrivateFileStatus::refused;
            unusableReason = read.reason;
        }
        unusable = true;
        report("cannot use the settings file " + path + " (" + unusableReason + "); reading the default settings. " +
               (refused ? std::string("Changes cannot be saved until it is replaced by a plain file of yours.")
                        : std::string("It stays untouched until a setting is changed, which first keeps a "
                                      "copy of it.")));
    }

    // Keeps the unusable file under a new name beside it; false when that cannot be done.
    bool keepCopyOfUnusableFile() {
        if (refused) {
            lastError = "cannot replace the settings file: " + unusableReason;
            return false;
        }
        const std::string base = path + ".corrupt-" + localStamp();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string copy = attempt == 0 ? base : base + "-" + std::to_string(attempt);
            // Through a link, the copy is of the target.
            if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, copy.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                report("kept a copy of the unusable settings file as " + copy);
                return true;
            }
            const int linkError = errno;
            if (linkError == EEXIST) continue;
            // No hard link possible here: copy the bytes instead.
            std::string why = std::strerror(linkError);
            auto read = files.read(path);
            if (read.status == PrivateFileStatus::ok) {
                auto written = files.replace(copy, read.contents);
                if (written.status == PrivateFileStatus::ok) {
                    report("kept a copy of the unusable settings file as " + copy);
                    return true;
                }
                why = written.reason;
            } else if (!read.reason.empty()) {
                why = read.reason;
            }
            lastError = "cannot keep a copy of the unusable settings file " + path + " (" + unusableReason +
                        "), so it was left as it is: " + why;
            return false;
        }
        lastError = "cannot find a free name for a copy of the unusable settings file " + path;
        return false;
    }

    // Applies `change` to the document on disk and writes it back.
    template <typename Change>
    bool write(Change change) {
        if (!makeFolders(folder)) {
            lastError = "cannot create the settings folder " + folder + ": " + std::strerror(errno);
            return false;
        }
        // Serialises writers of this folder across processes, so that no change is lost between
        // another writer's read and rename. Released when the descriptor closes.
        const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock >= 0) {
            while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
        struct CloseLock {
            int fd;
            ~CloseLock() {
                if (fd >= 0) ::close(fd);
            }
        } closeLock{lock};

        refresh();
        if (unusable && identity.exists) {
            if (!keepCopyOfUnusableFile()) return false;
        }
        json updated = document;
        if (!change(updated)) return false;
        std::string text;
        try {
            text = settingsText(updated);
        } catch (const json::exception&) {
            lastError = "cannot write the settings: a text is not valid UTF-8";
            return false;
        }
        if (text.size() > kMaxFileBytes) {
            lastError =
                "cannot write the settings: they would be larger than " + std::to_string(kMaxFileBytes) + " bytes";
            return false;
        }
        auto replaced = files.replace(path, text);
        if (replaced.status != PrivateFileStatus::ok) {
            lastError = "cannot write the settings file: " + replaced.reason;
            return false;
        }
        document = std::move(updated);
        identity = identityOf(path);
        unusable = false;
        refused = false;
        lastError.clear();
        return true;
    }
};

std::optional<std::string> JsonPreferencesStore::defaultPath() {
    std::string config = getEnvironment("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') {
        std::string home = getEnvironment("HOME");
        if (home.empty() || home.front() != '/') {
            home.clear();
            std::vector<char> buffer(16384);
            passwd entry{};
            passwd* found = nullptr;
            if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
                found->pw_dir != nullptr && found->pw_dir[0] == '/') {
                home = found->pw_dir;
            }
        }
        if (home.empty()) return std::nullopt;
        if (home.size() > 1 && home.back() == '/') home.pop_back();
        config = home + "/.config";
    }
    while (config.size() > 1 && config.back() == '/') config.pop_back();
    return config + "/" + std::string(kFolderName) + "/" + std::string(kFileName);
}

JsonPreferencesStore::JsonPreferencesStore(std::string path, std::ostream* diagnostics)
    : state_(std::make_unique<State>()) {
    const auto slash = path.rfind('/');
    state_->folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    state_->path = std::move(path);
    state_->diagnostics = diagnostics != nullptr ? diagnostics : &std::cerr;
}

JsonPreferencesStore::~JsonPreferencesStore() = default;

const std::string& JsonPreferencesStore::path() const { return state_->path; }

std::string JsonPreferencesStore::lastError() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastError;
}

std::optional<platform::PreferenceValue> JsonPreferencesStore::object(std::string_view key) const {
    std::lock_guard lock(state_->mutex);
    state_->refresh();
    auto found = state_->document.find(key);
    if (found == state_->document.end()) return std::nullopt;
    return toPreference(*found);
}

std::optional<std::string> JsonPreferencesStore::rawJson(std::string_view key) const {
    std::lock_guard lock(state_->mutex);
    state_->refresh();
    auto found = state_->document.find(key);
    if (found == state_->document.end()) return std::nullopt;
    return found->dump(-1, ' ', false, json::error_handler_t::replace);
}

bool JsonPreferencesStore::set(std::string_view key, const platform::PreferenceValue& value) {
    std::lock_guard lock(state_->mutex);
    auto encoded = toJson(value);
    if (!encoded) {
        state_->lastError = "cannot store " + std::string(key) + ": only finite numbers can be stored";
        return false;
    }
    return state_->write([&](json& document) {
        document[std::string(key)] = *encoded;
        return true;
    });
}

bool JsonPreferencesStore::remove(std::string_view key) {
    std::lock_guard lock(state_->mutex);
    state_->refresh();
    // Nothing to do keeps an unusable file untouched.
    if (state_->document.find(key) == state_->document.end()) {
        state_->lastError.clear();
        return true;
    }
    return state_->write([&](json& document) {
        document.erase(std::string(key));
        return true;
    });
}

}  // namespace tolva::linux_host
