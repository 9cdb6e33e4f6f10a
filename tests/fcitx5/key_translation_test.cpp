/*
 * Checks the translation between fcitx5 keys and the platform's key events in both directions.
 * Most of it is a table that feeds translateKey() a key symbol with an X key code and compares the
 * whole resulting event: key id, US character, modifiers and text. The last test goes the other
 * way through fcitxKeyFor(), which yields a key for those pressed after an edit and none for
 * ordinary characters.
 */
#include <fcitx-utils/key.h>

#include <string>

#include <gtest/gtest.h>

#include "fcitx5/key_translation.h"

namespace {

using tolva::fcitx5::fcitxKeyFor;
using tolva::fcitx5::translateKey;
using tolva::platform::KeyEvent;
using tolva::platform::KeyId;
using tolva::platform::Modifier;
using tolva::platform::Modifiers;

KeyEvent expected(KeyId key, char latin, Modifiers modifiers, std::string text) {
    KeyEvent event;
    event.key = key;
    event.latin = latin;
    event.modifiers = modifiers;
    event.text = std::move(text);
    return event;
}

TEST(KeyTranslationTest, KeysModifiersTextAndUsPosition) {
    struct Case {
        const char* key;
        int keyCode;  // X key code of the physical key; 0 when unknown
        KeyEvent expected;
    };
    // The key code decides the US character and the symbol decides the text. Code 38 is the A key
    // of a US keyboard, so "q" typed there gives latin 'a' with text "q". With code 0 the symbol
    // has to serve for both, as in the "z" row. Named keys have latin 0.
    const Case cases[] = {
        {"a", 38, expected(KeyId::other, 'a', {}, "a")},
        {"Shift+A", 38, expected(KeyId::other, 'a', Modifier::shift, "A")},
        {"slash", 61, expected(KeyId::other, '/', {}, "/")},
        {"3", 12, expected(KeyId::other, '3', {}, "3")},
        // Another layout: the key types its own character but keeps its US position.
        {"q", 38, expected(KeyId::other, 'a', {}, "q")},
        {"udiaeresis", 34, expected(KeyId::other, '[', {}, "ü")},
        {"z", 0, expected(KeyId::other, 'z', {}, "z")},
        // Shortcuts type nothing.
        {"Control+Alt+z", 52, expected(KeyId::other, 'z', Modifier::control | Modifier::alt, "")},
        {"Super+z", 52, expected(KeyId::other, 'z', Modifier::super, "")},
        {"space", 65, expected(KeyId::space, 0, {}, " ")},
        {"Shift+space", 65, expected(KeyId::space, 0, Modifier::shift, " ")},
        {"Return", 36, expected(KeyId::returnKey, 0, {}, "")},
        {"KP_Enter", 104, expected(KeyId::keypadEnter, 0, {}, "")},
        {"BackSpace", 22, expected(KeyId::backspace, 0, {}, "")},
        {"Delete", 119, expected(KeyId::forwardDelete, 0, {}, "")},
        {"Escape", 9, expected(KeyId::escape, 0, {}, "")},
        {"Left", 113, expected(KeyId::leftArrow, 0, {}, "")},
        {"Home", 110, expected(KeyId::home, 0, {}, "")},
        {"Next", 117, expected(KeyId::pageDown, 0, {}, "")},
        {"ISO_Left_Tab", 23, expected(KeyId::tab, 0, {}, "")},
        {"F5", 71, expected(KeyId::functionKey, 0, {}, "")},
    };
    for (const auto& c : cases) {
        const fcitx::Key key(c.key);
        // Catches a misspelt key name in the table, which would otherwise show up as a confusing
        // mismatch.
        ASSERT_TRUE(key.isValid()) << c.key;
        EXPECT_EQ(translateKey(key, c.keyCode), c.expected) << c.key;
    }
}

TEST(KeyTranslationTest, CapsLockIsReportedAndShiftedTextKept) {
    // The symbol is already the capital letter and Shift is not set, so the text must come from
    // the symbol, not from the Shift state.
    const KeyEvent event = translateKey(fcitx::Key(FcitxKey_A, fcitx::KeyStates{fcitx::KeyState::CapsLock}), 38);
    EXPECT_TRUE(event.modifiers.has(Modifier::capsLock));
    EXPECT_EQ(event.text, "A");
}

TEST(KeyTranslationTest, KeysPressedAfterAnEdit) {
    EXPECT_EQ(fcitxKeyFor(expected(KeyId::returnKey, 0, {}, "")), fcitx::Key(FcitxKey_Return));
    EXPECT_EQ(fcitxKeyFor(expected(KeyId::keypadEnter, 0, Modifier::shift, "")),
              fcitx::Key(FcitxKey_KP_Enter, fcitx::KeyStates{fcitx::KeyState::Shift}));
    // An ordinary character has no key to press after an edit, which shows as the None symbol.
    EXPECT_EQ(fcitxKeyFor(expected(KeyId::other, 'a', {}, "a")).sym(), FcitxKey_None);
}

}  // namespace
