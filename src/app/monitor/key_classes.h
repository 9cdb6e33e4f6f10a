#pragma once

#include "platform/key_event.h"

// Facts about keys that the keyboard monitor relies on.
namespace tolva::app {

// Keys that move the caret or leave the field: Return, Tab, Escape, Home, End, Page Up, Page Down,
// Forward Delete, the arrows and the function keys. Keypad Enter is not one.
bool isBoundaryKey(platform::KeyId key);

// Whether the monitor types a key's US-keyboard character itself when the key carries no text:
// true for the 40 keys of letters, digits and ; , / . only.
bool typesItsLatinCharacter(char latin);

}  // namespace tolva::app
