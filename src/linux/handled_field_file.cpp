#include "linux/handled_field_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace tolva::linux_host {
namespace {

// Whether this user has a process with this id (one of another user, EPERM, does not count).
bool processRuns(long pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

}  // namespace

std::optional<std::string> HandledFieldFile::defaultPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return std::nullopt;
    return std::string(runtime) + "/" + std::string(kFileName);
}

HandledFieldFile::HandledFieldFile(std::string path, std::shared_ptr<platform::PrivateFiles> files)
    : path_(std::move(path)), files_(std::move(files)) {}

std::string HandledFieldFile::format(const HandledField& field) {
    std::string program;
    for (const char c : field.program) program += (c == '\n' || c == '\r') ? ' ' : c;
    return "pid=" + std::to_string(field.modulePid) + "\nfocused=" + (field.focused ? "true" : "false") +
           "\nprogram=" + program + "\n";
}

std::optional<HandledField> HandledFieldFile::parse(std::string_view contents) {
    HandledField field;
    bool havePid = false;
    bool haveFocused = false;
    while (!contents.empty()) {
        const auto end = contents.find('\n');
        const std::string_view line = contents.substr(0, end);
        contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "pid") {
            const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), field.modulePid);
            havePid = error == std::errc{} && rest == value.data() + value.size();
        } else if (key == "focused") {
            haveFocused = value == "true" || value == "false";
            field.focused = value == "true";
        } else if (key == "program") {
            field.program = std::string(value);
        }
    }
    if (!havePid || !haveFocused) return std::nullopt;
    return field;
}

bool HandledFieldFile::publish(const HandledField& field) {
    return files_->replace(path_, format(field)).status == platform::PrivateFileStatus::ok;
}

void HandledFieldFile::withdraw() { ::unlink(path_.c_str()); }

std::optional<HandledField> HandledFieldFile::read() const {
    const auto read = files_->read(path_);
    if (read.status != platform::PrivateFileStatus::ok) return std::nullopt;
    return parse(read.contents);
}

bool HandledFieldFile::moduleHandlesFocusedField() const {
    struct stat info {};
    if (::lstat(path_.c_str(), &info) != 0) {
        // Nothing on disk at the path (the usual case without the module): nothing to cache.
        cached_.reset();
        const auto field = read();
        return field && field->focused && processRuns(field->modulePid);
    }
    const Stamp stamp{info.st_dev,          info.st_ino,         info.st_size,        info.st_mtim.tv_sec,
                      info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
    if (!cached_ || cached_->stamp != stamp) cached_ = Cached{stamp, read()};
    const auto& field = cached_->field;
    return field && field->focused && processRuns(field->modulePid);
}

}  // namespace tolva::linux_host
