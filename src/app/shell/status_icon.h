#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolva::app {

// The Dock badge for the state: "!" when not live, "注" when live but an input method blocks
// conversion, none when live.
std::optional<std::string> badgeLabel(bool live, bool imeBlocked);

// A colour of the system palette, so the icon follows the appearance.
enum class IconColor { label, orange };

struct IconPoint {
    double x = 0;
    double y = 0;
    bool operator==(const IconPoint&) const = default;
};

// A stroked open path with round caps.
struct IconStroke {
    std::vector<IconPoint> points;
    double lineWidth = 0;
    bool operator==(const IconStroke&) const = default;
};

// The status-bar icon as drawing steps in an 18 x 18 point square, origin at the bottom left, y
// upwards: a circle, then a check mark (trusted) or a small letter i (not trusted).
struct MenuBarIcon {
    static constexpr double kSize = 18.0;

    IconColor strokeColor = IconColor::orange;
    double circleInset = 0;  // the circle is inscribed in the square inset this much on every side
    double circleLineWidth = 0;
    IconStroke mark;  // the check mark, or the stem of the i
    // The dot of the i: the circle inscribed in this rectangle, filled in orange; none for the check.
    struct Dot {
        double x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Dot&) const = default;
    };
    std::optional<Dot> dot;
    // A template image is tinted by the system like other menu-bar icons; otherwise drawn in colour.
    bool isTemplate = false;
    bool operator==(const MenuBarIcon&) const = default;
};

// The icon drawn for the state: the check mark as a template image when trusted (the caller passes
// live), the orange "i" in colour otherwise.
MenuBarIcon menuBarIcon(bool trusted);

}  // namespace tolva::app
