/*
 * Builds menu items and searches or prints finished menus. Submenus are menus themselves, so both
 * the printing and the search call themselves for each level.
 */
#include "app/shell/menu.h"

#include "app/model/settings_store.h"

namespace tolva::app {

namespace {

void appendText(const Menu& menu, const std::string& indent, std::string& text) {
    for (const MenuItem& entry : menu) {
        text += indent;
        if (entry.isSeparator) {
            text += "---\n";
            continue;
        }
        text += entry.checked ? "[x] " : "[ ] ";
        text += entry.title;
        if (!entry.enabled) text += " (off)";
        text += '\n';
        // Each level passes a longer copy of the indent, so the caller's own indent is unchanged
        // for its next item. An empty submenu adds nothing and ends the recursion.
        appendText(entry.submenu, indent + "  ", text);
    }
}

}  // namespace

MenuItem menuItem(std::string title, MenuAction action, bool checked, bool enabled) {
    MenuItem entry;
    entry.title = std::move(title);
    entry.action = action;
    entry.checked = checked;
    entry.enabled = enabled;
    return entry;
}

Menu pauseLengthMenu(double currentSeconds) {
    Menu lengths;
    for (double preset : SettingsStore::pauseSecondsPresets) {
        MenuItem length = menuItem(SettingsStore::formatPauseSeconds(preset), MenuAction::selectPauseSeconds,
                                   SettingsStore::isSamePauseLength(preset, currentSeconds));
        // The number travels with the item, so the chosen length need not be read back from the
        // title.
        length.representedObject = preset;
        lengths.push_back(std::move(length));
    }
    return lengths;
}

std::string menuText(const Menu& menu) {
    std::string text;
    appendText(menu, "", text);
    return text;
}

// An item is tested before its submenu, and the first match wins when titles repeat. The pointer
// refers into the given menu and lasts only as long as that menu stays unchanged.
const MenuItem* findMenuItem(const Menu& menu, std::string_view title) {
    for (const MenuItem& entry : menu) {
        if (!entry.isSeparator && entry.title == title) return &entry;
        if (const MenuItem* inner = findMenuItem(entry.submenu, title)) return inner;
    }
    return nullptr;
}

}  // namespace tolva::app
