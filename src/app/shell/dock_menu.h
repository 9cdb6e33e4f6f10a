#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/login_item_service.h"
#include "platform/workspace.h"

namespace tolva::app {

// What a Dock menu item does when chosen; each names a command of the application delegate.
enum class MenuAction {
    none,
    toggleAuto,
    togglePauseOnIdle,
    selectPauseSeconds,
    toggleSwitchToChineseIME,
    convertNow,
    undoNow,
    excludeFront,
    editExclusions,
    toggleLogin,
    openAccessibility,
    forceShowOnboarding,
    quit,
};

// One entry of a menu as a window toolkit would show it. Titles are the whole text: the shortcuts
// written in two of them are text only, and no item has a key equivalent.
struct MenuItem {
    bool isSeparator = false;
    std::string title;
    MenuAction action = MenuAction::none;
    bool checked = false;
    bool enabled = true;
    // The value an item stands for (the pause lengths); nothing when it carries none.
    std::optional<double> representedObject;
    std::vector<MenuItem> submenu;

    static MenuItem separator() {
        MenuItem item;
        item.isSeparator = true;
        return item;
    }
    bool operator==(const MenuItem&) const = default;
};

using Menu = std::vector<MenuItem>;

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

// The menu as plain text, one item per line: "[x]" for a check mark, "(off)" for a disabled item,
// "---" for a separator, submenu items indented by two spaces.
std::string menuText(const Menu& menu);

// The item with that title, searched depth first through the submenus; null when there is none.
const MenuItem* findMenuItem(const Menu& menu, std::string_view title);

}  // namespace tolva::app
