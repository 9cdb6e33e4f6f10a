#pragma once

#include <cstdint>

#include "platform/key_event.h"

namespace tolva::x11 {

// The US-keyboard character of a key position, by X keycode (the evdev keycodes every current X
// server uses: the position, whatever the layout); 0 for keys that type none.
char latinOfKeycode(std::uint32_t keycode);
// The keycode of the position of a US-keyboard character; 0 when no key has it.
std::uint32_t keycodeOfLatin(char latin);

// The key a keysym names (space, Return, the arrows...); `other` for the rest.
platform::KeyId keyIdOfKeysym(std::uint32_t keysym);
// The keysym that stands for a named key; 0 for `other`, whose position comes from keycodeOfLatin.
std::uint32_t keysymOfKeyId(platform::KeyId key);

// The modifier set of a core state mask (Shift, Lock, Control, Mod1 = Alt, Mod4 = the logo key),
// and the core mask of a modifier set (Caps Lock left out: grabs hold every Lock state).
platform::Modifiers modifiersOfCoreState(unsigned state);
unsigned coreMaskOfModifiers(platform::Modifiers modifiers);

}  // namespace tolva::x11
