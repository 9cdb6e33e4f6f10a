#pragma once

#include <optional>
#include <string>

namespace tolva::platform {

// What an autostart change did: nothing on success, else a description of the error.
struct AutostartChange {
    std::optional<std::string> error;
    bool succeeded() const { return !error.has_value(); }
};

// Starting the program when the user logs in (on Linux desktops an XDG autostart entry,
// ~/.config/autostart/<id>.desktop: enabled means the file is there).
class Autostart {
public:
    virtual ~Autostart() = default;

    virtual bool isEnabled() const = 0;
    [[nodiscard]] virtual AutostartChange enable() = 0;
    [[nodiscard]] virtual AutostartChange disable() = 0;

protected:
    Autostart() = default;
};

}  // namespace tolva::platform
