#include "app/shell/status_icon.h"

namespace tolva::app {

std::optional<std::string> badgeLabel(bool live, bool imeBlocked) {
    if (!live) return "!";
    if (imeBlocked) return "注";
    return std::nullopt;
}

MenuBarIcon menuBarIcon(bool trusted) {
    MenuBarIcon icon;
    icon.circleInset = 1.2;
    icon.circleLineWidth = 1.4;
    icon.isTemplate = trusted;
    if (trusted) {
        icon.strokeColor = IconColor::label;
        icon.mark = {{{5, 9}, {8, 6}, {13, 12}}, 1.6};
    } else {
        icon.strokeColor = IconColor::orange;
        icon.mark = {{{9, 4.5}, {9, 10}}, 1.6};
        icon.dot = MenuBarIcon::Dot{8.2, 12.2, 1.6, 1.6};
    }
    return icon;
}

}  // namespace tolva::app
