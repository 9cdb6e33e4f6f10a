#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace tolva::app {

// This program's application identifier where the desktop lets it choose one (the simulated
// desktop, the name of its running instances).
inline constexpr std::string_view kOwnApplicationIdentifier = "app.tolva.mac";

// Every identifier under which a desktop names this program's own windows: the one above, the
// Qt program's X11 window class (Qt 6 takes its application name as it stands, "tolva"; "Tolva"
// where a toolkit capitalises it) and its process name as an input-method framework reports it.
inline constexpr std::array<std::string_view, 4> kOwnApplicationIdentifiers = {kOwnApplicationIdentifier, "tolva",
                                                                               "Tolva", "tolva-app"};

// Whether the focused application is this program: it never converts in its own windows.
inline bool isOwnApplication(std::string_view identifier) {
    return std::find(kOwnApplicationIdentifiers.begin(), kOwnApplicationIdentifiers.end(), identifier) !=
           kOwnApplicationIdentifiers.end();
}

}  // namespace tolva::app
