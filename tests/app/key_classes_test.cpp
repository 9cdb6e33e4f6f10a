/*
 * Pins two ways of sorting keys, by walking the ASCII range for one and naming keys for the other,
 * so a key that slips into or out of a class is noticed.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/monitor/key_classes.h"

namespace tolva::app {
namespace {

using platform::KeyId;

TEST(KeyClasses, TheMonitorSuppliesExactlyTheFortyLayoutCharacters) {
    std::string supplied;
    // Counting upwards gives the expected string in ASCII order: four punctuation marks, ten
    // digits and 26 letters make 40.
    for (int c = 1; c < 128; ++c) {
        if (typesItsLatinCharacter(static_cast<char>(c))) supplied += static_cast<char>(c);
    }
    EXPECT_EQ(supplied, ",./0123456789;abcdefghijklmnopqrstuvwxyz");
    EXPECT_FALSE(typesItsLatinCharacter(0));
}

TEST(KeyClasses, BoundariesAreTheKeysThatMoveTheCaretOrLeaveTheField) {
    for (KeyId key : {KeyId::returnKey, KeyId::tab, KeyId::escape, KeyId::home, KeyId::end, KeyId::pageUp,
                      KeyId::pageDown, KeyId::forwardDelete, KeyId::leftArrow, KeyId::rightArrow, KeyId::upArrow,
                      KeyId::downArrow, KeyId::functionKey}) {
        EXPECT_TRUE(isBoundaryKey(key)) << static_cast<int>(key);
    }
    // Keypad Enter is deliberately apart from Return, which is a boundary.
    for (KeyId key : {KeyId::other, KeyId::space, KeyId::keypadEnter, KeyId::backspace}) {
        EXPECT_FALSE(isBoundaryKey(key)) << static_cast<int>(key);
    }
}

}  // namespace
}  // namespace tolva::app
