#include "fcitx5/key_translation.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tolva::fcitx5 {
namespace {

using platform::KeyId;
using platform::Modifier;

// The keys of the US layout that type a character, row by row: the X key code (evdev code + 8)
// of the row's first key and the row's characters.
struct LayoutRow {
    int firstKeyCode;
    std::string_view characters;
};
constexpr std::array<LayoutRow, 4> kUsLayoutRows = {{
    {10, "1234567890-="},
    {24, "qwertyuiop[]"},
    {38, "asdfghjkl;'`"},
    {51, "\\zxcvbnm,./"},
}};

char usLayoutCharacter(int keyCode, fcitx::KeySym sym) {
    for (const auto& row : kUsLayoutRows) {
        const int index = keyCode - row.firstKeyCode;
        if (index >= 0 && static_cast<std::size_t>(index) < row.characters.size()) {
            return row.characters[static_cast<std::size_t>(index)];
        }
    }
    // Without a key code, a plain ASCII keysym stands for its own key (lower case).
    if (keyCode == 0 && sym >= 0x21 && sym <= 0x7e) {
        const char c = static_cast<char>(sym);
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return 0;
}

KeyId keyIdOf(fcitx::KeySym sym) {
    switch (sym) {
        case FcitxKey_space:
        case FcitxKey_KP_Space: return KeyId::space;
        case FcitxKey_Return: return KeyId::returnKey;
        case FcitxKey_KP_Enter: return KeyId::keypadEnter;
        case FcitxKey_BackSpace: return KeyId::backspace;
        case FcitxKey_Tab:
        case FcitxKey_ISO_Left_Tab:
        case FcitxKey_KP_Tab: return KeyId::tab;
        case FcitxKey_Escape: return KeyId::escape;
        case FcitxKey_Home:
        case FcitxKey_KP_Home: return KeyId::home;
        case FcitxKey_End:
        case FcitxKey_KP_End: return KeyId::end;
        case FcitxKey_Prior:
        case FcitxKey_KP_Prior: return KeyId::pageUp;
        case FcitxKey_Next:
        case FcitxKey_KP_Next: return KeyId::pageDown;
        case FcitxKey_Delete:
        case FcitxKey_KP_Delete: return KeyId::forwardDelete;
        case FcitxKey_Left:
        case FcitxKey_KP_Left: return KeyId::leftArrow;
        case FcitxKey_Right:
        case FcitxKey_KP_Right: return KeyId::rightArrow;
        case FcitxKey_Up:
        case FcitxKey_KP_Up: return KeyId::upArrow;
        case FcitxKey_Down:
        case FcitxKey_KP_Down: return KeyId::downArrow;
        default: break;
    }
    if (sym >= FcitxKey_F1 && sym <= FcitxKey_F35) return KeyId::functionKey;
    return KeyId::other;
}

platform::Modifiers modifiersOf(fcitx::KeyStates states) {
    platform::Modifiers modifiers;
    if (states.test(fcitx::KeyState::Shift)) modifiers = modifiers | Modifier::shift;
    if (states.test(fcitx::KeyState::Ctrl)) modifiers = modifiers | Modifier::control;
    if (states.test(fcitx::KeyState::Alt)) modifiers = modifiers | Modifier::alt;
    if (states.testAny(fcitx::KeyStates{fcitx::KeyState::Super, fcitx::KeyState::Super2})) {
        modifiers = modifiers | Modifier::super;
    }
    if (states.test(fcitx::KeyState::CapsLock)) modifiers = modifiers | Modifier::capsLock;
    return modifiers;
}

}  // namespace

platform::KeyEvent translateKey(const fcitx::Key& key, int keyCode) {
    platform::KeyEvent event;
    event.key = keyIdOf(key.sym());
    event.modifiers = modifiersOf(key.states());
    event.latin = usLayoutCharacter(keyCode, key.sym());
    // Text only for a key that types a printable character without Control, Alt or Super (with
    // them it is a shortcut); the keypad's space and the space key type a space.
    const bool shortcut = event.modifiers.has(Modifier::control) || event.modifiers.has(Modifier::alt) ||
                          event.modifiers.has(Modifier::super);
    if (!shortcut) {
        const std::uint32_t unicode = fcitx::Key::keySymToUnicode(key.sym());
        if (event.key == KeyId::space) {
            event.text.assign(1, ' ');
        } else if (unicode >= 0x20 && unicode != 0x7f && event.key == KeyId::other) {
            event.text = fcitx::Key::keySymToUTF8(key.sym());
        }
    }
    return event;
}

fcitx::Key fcitxKeyFor(const platform::KeyEvent& event) {
    fcitx::KeyStates states;
    if (event.modifiers.has(Modifier::shift)) states |= fcitx::KeyState::Shift;
    if (event.modifiers.has(Modifier::control)) states |= fcitx::KeyState::Ctrl;
    if (event.modifiers.has(Modifier::alt)) states |= fcitx::KeyState::Alt;
    if (event.modifiers.has(Modifier::super)) states |= fcitx::KeyState::Super;
    switch (event.key) {
        case KeyId::returnKey: return fcitx::Key(FcitxKey_Return, states);
        case KeyId::keypadEnter: return fcitx::Key(FcitxKey_KP_Enter, states);
        case KeyId::space: return fcitx::Key(FcitxKey_space, states);
        case KeyId::tab: return fcitx::Key(FcitxKey_Tab, states);
        default: return fcitx::Key(FcitxKey_None);
    }
}

}  // namespace tolva::fcitx5
