/*
 * Translates between X's numbers for keys and modifiers and the platform's KeyId and Modifier
 * values, in both directions. Character keys go by position through one constant table, named keys
 * by keysym through two switches, and modifiers bit by bit. Nothing here keeps state or talks to
 * the server. The two directions are not exact inverses: several keysyms share one KeyId, and a
 * state turned into a modifier set and back can lose bits.
 */
#include "x11/key_identity.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>

#include "x11/key_grabs.h"

namespace tolva::x11 {
namespace {

using platform::KeyId;
using platform::Modifier;

// Keycodes 10 to 61 of the US layout (evdev numbering plus 8); 0 where a key types none.
constexpr std::array<char, 52> kLatinFrom10 = {
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-',  '=', 0, 0,     // 10-23
    'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[',  ']', 0, 0,     // 24-37
    'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0, '\\',  // 38-51
    'z', 'x', 'c', 'v', 'b', 'n', 'm', ',', '.', '/',                      // 52-61
};

}  // namespace

// The table starts at keycode 10, so 38 reads index 28, which is 'a'. The lower bound has to be
// tested before the subtraction: the arithmetic is unsigned, and keycode 9 would wrap to a huge
// index.
char latinOfKeycode(std::uint32_t keycode) {
    if (keycode < 10 || keycode >= 10 + kLatinFrom10.size()) return 0;
    return kLatinFrom10[keycode - 10];
}

std::uint32_t keycodeOfLatin(char latin) {
    // Zero marks the holes in the table, so a search for it would stop at index 12 and report
    // keycode 22 as a match. Shifted characters are not in the table: 'a' gives 38, while 'A'
    // falls through to 0.
    if (latin == 0) return 0;
    for (std::size_t i = 0; i < kLatinFrom10.size(); ++i)
        if (kLatinFrom10[i] == latin) return static_cast<std::uint32_t>(10 + i);
    return 0;
}

KeyId keyIdOfKeysym(std::uint32_t keysym) {
    switch (keysym) {
        case XKB_KEY_space: return KeyId::space;
        case XKB_KEY_Return: return KeyId::returnKey;
        case XKB_KEY_KP_Enter: return KeyId::keypadEnter;
        case XKB_KEY_BackSpace: return KeyId::backspace;
        // Shift+Tab usually arrives as ISO_Left_Tab, so both count as the same key.
        case XKB_KEY_Tab:
        case XKB_KEY_ISO_Left_Tab: return KeyId::tab;
        case XKB_KEY_Escape: return KeyId::escape;
        case XKB_KEY_Home:
        case XKB_KEY_KP_Home: return KeyId::home;
        case XKB_KEY_End:
        case XKB_KEY_KP_End: return KeyId::end;
        case XKB_KEY_Prior:
        case XKB_KEY_KP_Prior: return KeyId::pageUp;
        case XKB_KEY_Next:
        case XKB_KEY_KP_Next: return KeyId::pageDown;
        case XKB_KEY_Delete:
        case XKB_KEY_KP_Delete: return KeyId::forwardDelete;
        case XKB_KEY_Left:
        case XKB_KEY_KP_Left: return KeyId::leftArrow;
        case XKB_KEY_Right:
        case XKB_KEY_KP_Right: return KeyId::rightArrow;
        case XKB_KEY_Up:
        case XKB_KEY_KP_Up: return KeyId::upArrow;
        case XKB_KEY_Down:
        case XKB_KEY_KP_Down: return KeyId::downArrow;
        default: break;
    }
    // The F keysyms are consecutive, so a range test covers them. Which F key it was is lost here,
    // and keysymOfKeyId answers F1 for them all.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F35) return KeyId::functionKey;
    return KeyId::other;
}

std::uint32_t keysymOfKeyId(KeyId key) {
    switch (key) {
        case KeyId::space: return XKB_KEY_space;
        case KeyId::returnKey: return XKB_KEY_Return;
        case KeyId::keypadEnter: return XKB_KEY_KP_Enter;
        case KeyId::backspace: return XKB_KEY_BackSpace;
        case KeyId::tab: return XKB_KEY_Tab;
        case KeyId::escape: return XKB_KEY_Escape;
        case KeyId::home: return XKB_KEY_Home;
        case KeyId::end: return XKB_KEY_End;
        case KeyId::pageUp: return XKB_KEY_Prior;
        case KeyId::pageDown: return XKB_KEY_Next;
        case KeyId::forwardDelete: return XKB_KEY_Delete;
        case KeyId::leftArrow: return XKB_KEY_Left;
        case KeyId::rightArrow: return XKB_KEY_Right;
        case KeyId::upArrow: return XKB_KEY_Up;
        case KeyId::downArrow: return XKB_KEY_Down;
        case KeyId::functionKey: return XKB_KEY_F1;
        case KeyId::other: return 0;
    }
    return 0;
}

platform::Modifiers modifiersOfCoreState(unsigned state) {
    platform::Modifiers set;
    if ((state & CoreModifier::shift) != 0) set = set | Modifier::shift;
    if ((state & CoreModifier::control) != 0) set = set | Modifier::control;
    if ((state & CoreModifier::mod1) != 0) set = set | Modifier::alt;
    if ((state & CoreModifier::mod4) != 0) set = set | Modifier::super;
    if ((state & CoreModifier::lock) != 0) set = set | Modifier::capsLock;
    return set;
}

// Control with Caps Lock is state 0x6; modifiersOfCoreState makes control and capsLock of it, and
// this turns that set into 0x4.
unsigned coreMaskOfModifiers(platform::Modifiers modifiers) {
    unsigned mask = 0;
    if (modifiers.has(Modifier::shift)) mask |= CoreModifier::shift;
    if (modifiers.has(Modifier::control)) mask |= CoreModifier::control;
    if (modifiers.has(Modifier::alt)) mask |= CoreModifier::mod1;
    if (modifiers.has(Modifier::super)) mask |= CoreModifier::mod4;
    return mask;
}

}  // namespace tolva::x11
