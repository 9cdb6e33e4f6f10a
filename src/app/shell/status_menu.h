#pragma once

#include <optional>
#include <string>

#include "app/shell/menu.h"
#include "platform/focus_tracker.h"

namespace tolva::app {

// Everything the status menu shows, read at the moment it is about to open.
struct StatusMenuState {
    bool autoConvert = true;
    bool pauseOnIdle = false;
    double pauseSeconds = 0.7;
    bool switchToChineseIME = true;
    bool ready = false;  // the desktop lets the keyboard monitor run
    bool hasMonitor = false;
    bool running = false;  // the monitor watches keys; false without a monitor
    bool canUndo = false;  // the monitor can undo; false without a monitor
    std::optional<platform::FocusedApplication> focusedApplication;
    bool openAtLogin = false;
};

// The status menu for that state: the settings switches, the pause lengths, the two conversion
// commands, the exclusion commands, "open at login", the monitor's state and its explanation, and
// quit.
Menu buildStatusMenu(const StatusMenuState& state);

// The monitor's state in one sentence.
std::string monitorStateLine(bool ready, bool running);

}  // namespace tolva::app
