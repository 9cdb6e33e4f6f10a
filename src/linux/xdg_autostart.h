#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/autostart.h"

namespace tolva::linux_host {

// Starting the program at login through an XDG autostart entry, <folder>/<id>.desktop, which
// desktop sessions (systemd's generator, openbox, xfce, GNOME, KDE) run at login. Enabled means the
// file is there and not hidden; enable writes it, disable deletes it (session managers disagree on
// X-GNOME-Autostart-enabled=false, so it is not relied on).
class XdgAutostart final : public platform::Autostart {
public:
    struct Entry {
        std::string id = "tolva";  // the file's name without .desktop
        std::string name = "Tolva";
        std::vector<std::string> command;  // an absolute program path, then its arguments
        std::string icon = "tolva";
    };

    // $XDG_CONFIG_HOME/autostart when that is an absolute path, else $HOME/.config/autostart.
    static std::optional<std::string> defaultFolder();
    // This process's own executable, as an absolute path (from /proc/self/exe).
    static std::optional<std::string> ownExecutable();

    XdgAutostart(std::string folder, Entry entry);

    bool isEnabled() const override;
    [[nodiscard]] platform::AutostartChange enable() override;
    [[nodiscard]] platform::AutostartChange disable() override;

    std::string path() const;
    // The entry's text.
    std::string desktopFile() const;
    // The command as an Exec value: each argument quoted as the Desktop Entry rules ask when it
    // holds a space or a reserved character, and "%" doubled, so that no path can add arguments or
    // field codes.
    static std::string execValue(const std::vector<std::string>& command);

private:
    std::string folder_;
    Entry entry_;
};

}  // namespace tolva::linux_host
