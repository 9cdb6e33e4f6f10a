#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolva::app {

// What a menu item does when chosen; each names a command of the shell.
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

// An item that runs `action`.
MenuItem menuItem(std::string title, MenuAction action, bool checked = false, bool enabled = true);

// The pause lengths to choose from, the current one checked; each carries its seconds.
Menu pauseLengthMenu(double currentSeconds);

// The menu as plain text, one item per line: "[x]" for a check mark, "(off)" for a disabled item,
// "---" for a separator, submenu items indented by two spaces.
std::string menuText(const Menu& menu);

// The item with that title, searched depth first through the submenus; null when there is none.
const MenuItem* findMenuItem(const Menu& menu, std::string_view title);

}  // namespace tolva::app
