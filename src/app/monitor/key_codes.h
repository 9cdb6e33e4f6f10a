#pragma once

#include <cstdint>
#include <optional>

// Facts about virtual key codes that the keyboard monitor relies on.
namespace tolva::app::Key {

// The character the US layout gives the key without modifiers, for the 40
// keys of letters, digits and ; , / . that the monitor may have to supply
// itself; nothing for every other key.
std::optional<char> ascii(std::uint16_t keyCode);

// Keys that move the caret or leave the field: Return, Tab, Escape, Home,
// Page Up, Forward Delete, End, Page Down and every code from 122 on (F1 and
// the arrows among them). Keypad Enter is not one.
bool isBoundary(std::uint16_t keyCode);

}  // namespace tolva::app::Key
