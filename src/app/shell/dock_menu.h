#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/shell/menu.h"
#include "platform/login_item_service.h"
#include "platform/workspace.h"

namespace tolva::app {

// Everything the Dock menu shows, read at the moment the Dock asks for it.
struct DockMenuState {
    bool autoConvert = true;
    bool pauseOnIdle = false;
    double pauseSeconds = 0.7;
    bool switchToChineseIME = true;
    bool trusted = false;
    bool hasMonitor = false;
    bool tapRunning = false;  // the monitor's isRunning; false without a monitor
    bool canUndo = false;     // the monitor's canUndo; false without a monitor
    std::optional<platform::RunningApplication> frontmostApplication;
    platform::LoginItemStatus loginItemStatus = platform::LoginItemStatus::notRegistered;
};

// The Dock menu for that state: the settings switches, the pause lengths, the two conversion
// commands, the exclusion commands, the login item, the permission line and its commands, and quit.
Menu buildDockMenu(const DockMenuState& state);

// The permission line: the Accessibility state in one sentence.
std::string permissionLine(bool trusted, bool tapRunning);

}  // namespace tolva::app
