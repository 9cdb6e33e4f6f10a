/*
 * Manages one desktop entry file that starts the program at login. The folder and entry given at
 * construction fix the file's path, and the file itself is the only record of the state: nothing
 * is cached, so each query reads the disk again. Enabling builds the text, with the command
 * escaped for its Exec line, and swaps it into place through a temporary file. Failures come back
 * as text in the result.
 */
#include "linux/xdg_autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tolva::linux_host {
namespace {

// Reads errno when called, so it must run before another system call can overwrite the value.
std::string errorText(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::optional<std::string> XdgAutostart::defaultFolder() {
    // An unset, empty or relative value falls through to HOME, and if that is no absolute path
    // either, there is no default folder.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return std::string(config) + "/autostart";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.config/autostart";
    return std::nullopt;
}

std::optional<std::string> XdgAutostart::ownExecutable() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::nullopt;
    return path.string();
}

XdgAutostart::XdgAutostart(std::string folder, Entry entry) : folder_(std::move(folder)), entry_(std::move(entry)) {}

std::string XdgAutostart::path() const { return folder_ + "/" + entry_.id + ".desktop"; }

std::string XdgAutostart::execValue(const std::vector<std::string>& command) {
    std::string value;
    for (const std::string& argument : command) {
        if (!value.empty()) value += ' ';
        std::string escaped;
        // An empty argument has to become "" or it would vanish from the command line.
        bool quote = argument.empty();
        for (char c : argument) {
            if (c == '%') {
                escaped += "%%";
                continue;
            }
            if (std::strchr(" \t\n\"'\\><~|&;$*?#()`", c) != nullptr) quote = true;
            // Inside double quotes these four need a backslash; the other reserved characters need
            // only the quotes.
            if (c == '"' || c == '`' || c == '$' || c == '\\') escaped += '\\';
            escaped += c;
        }
        value += quote ? "\"" + escaped + "\"" : escaped;
    }
    // The value itself is a desktop-file string: its backslashes are escaped once more.
    std::string stored;
    // For example, the argument a$b becomes "a\$b" above and is stored as "a\\$b".
    for (char c : value) {
        if (c == '\\') stored += '\\';
        stored += c;
    }
    return stored;
}

std::string XdgAutostart::desktopFile() const {
    std::ostringstream text;
    text << "[Desktop Entry]\n"
         << "Type=Application\n"
         << "Name=" << entry_.name << "\n"
         << "Comment=Type Zhuyin on the English keyboard layout\n"
         << "Exec=" << execValue(entry_.command) << "\n";
    // front() on an empty vector is undefined, and this method can be called without the check
    // that enable() makes.
    if (!entry_.command.empty()) text << "TryExec=" << execValue({entry_.command.front()}) << "\n";
    text << "Icon=" << entry_.icon << "\n"
         << "Terminal=false\n"
         << "X-GNOME-Autostart-enabled=true\n";
    return text.str();
}

bool XdgAutostart::isEnabled() const {
    std::ifstream in(path());
    if (!in) return false;
    std::string line;
    // Only a line that is exactly this text counts as hidden.
    while (std::getline(in, line))
        if (line == "Hidden=true") return false;
    return true;
}

platform::AutostartChange XdgAutostart::enable() {
    if (entry_.command.empty() || entry_.command.front().empty() || entry_.command.front()[0] != '/')
        return {"the program's own path is not known"};
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return {"cannot create " + folder_ + ": " + error.message()};
    const std::string target = path();
    // The temporary file sits in the same folder because rename() cannot cross file systems; the
    // process id keeps two running instances from sharing it.
    const std::string temporary = target + ".tmp" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return {errorText("cannot write " + temporary)};
    const std::string text = desktopFile();
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = close(fd) == 0;
    // rename() replaces an existing entry in one step, so a session reading it sees the old text
    // or the new, not a part.
    if (!written || !closed || rename(temporary.c_str(), target.c_str()) != 0) {
        const std::string reason = errorText("cannot write " + target);
        unlink(temporary.c_str());
        return {reason};
    }
    return {};
}

platform::AutostartChange XdgAutostart::disable() {
    // A file that is already absent counts as success, so disabling twice is harmless.
    if (unlink(path().c_str()) != 0 && errno != ENOENT) return {errorText("cannot remove " + path())};
    return {};
}

}  // namespace tolva::linux_host
