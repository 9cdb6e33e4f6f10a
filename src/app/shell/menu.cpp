#include "app/shell/menu.h"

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
        appendText(entry.submenu, indent + "  ", text);
    }
}

}  // namespace

std::string menuText(const Menu& menu) {
    std::string text;
    appendText(menu, "", text);
    return text;
}

const MenuItem* findMenuItem(const Menu& menu, std::string_view title) {
    for (const MenuItem& entry : menu) {
        if (!entry.isSeparator && entry.title == title) return &entry;
        if (const MenuItem* inner = findMenuItem(entry.submenu, title)) return inner;
    }
    return nullptr;
}

}  // namespace tolva::app
