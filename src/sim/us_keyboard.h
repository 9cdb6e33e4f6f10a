#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The US keyboard layout of the simulated desktop: which key types which
// character, the text that keys carry, and the names of the keys that type
// no character.
namespace tolva::sim::UsKeyboard {

struct Stroke {
    std::uint16_t keyCode = 0;
    bool shift = false;
};

// The key (and whether Shift is needed) that types the character; nothing
// for characters the layout has no key for.
std::optional<Stroke> strokeFor(char32_t character);

// The UTF-16 text a key event carries for the key, as the desktop reports
// it: the character typed, or the control or function-key character of keys
// that type none; empty for keys without any.
std::u16string textOf(std::uint16_t keyCode, bool shift);

// The key code of a named key ("space", "return", "enter", "delete", "tab",
// "escape", "left", "right", "up", "down", "home", "end", "pageup",
// "pagedown", "forwarddelete").
std::optional<std::uint16_t> namedKey(std::string_view name);

}  // namespace tolva::sim::UsKeyboard
