/*
 * Checks the table from key codes to Latin characters and the rule for boundary codes. The table
 * is searched over all 16-bit codes and compared with a simulated US keyboard, so a missing, extra
 * or swapped entry shows up; the boundary rule is probed at chosen codes on both sides of its
 * edges.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>

#include "app/monitor/key_codes.h"
#include "sim/us_keyboard.h"

namespace tolva::app {
namespace {

TEST(KeyAscii, HoldsExactlyTheFortyLayoutKeys) {
    const std::string expected = "asdfhgzxcvbqweryt1234659780ouipljk;,/nm.";
    std::string found;
    std::set<std::uint16_t> codes;
    // The counter is wider than a key code, since a 16-bit one would wrap from 0xFFFF to 0 and
    // never end the loop.
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        if (const auto character = Key::ascii(static_cast<std::uint16_t>(code))) {
            found += *character;
            codes.insert(static_cast<std::uint16_t>(code));
            // The same character the US layout types for the key.
            EXPECT_EQ(sim::UsKeyboard::textOf(static_cast<std::uint16_t>(code), false),
                      std::u16string(1, static_cast<char16_t>(*character)));
        }
    }
    // Together with the comparison below, which ignores order but counts duplicates, this shows
    // that no two codes give the same character.
    EXPECT_EQ(codes.size(), 40u);
    EXPECT_EQ(std::multiset<char>(found.begin(), found.end()),
              std::multiset<char>(expected.begin(), expected.end()));
    // Minus, equals, the brackets, quote, backslash, grave accent and the space have none.
    for (std::uint16_t code : std::initializer_list<std::uint16_t>{27, 24, 33, 30, 39, 42, 50, 49, 10}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Key::ascii(code), std::nullopt);
    }
    // The codes do not follow the digits: 22 is 6 and 23 is 5, a pair easily swapped.
    EXPECT_EQ(Key::ascii(22), '6');
    EXPECT_EQ(Key::ascii(23), '5');
}

TEST(KeyIsBoundary, NavigationKeysAndEveryCodeFrom122) {
    // 121 is a boundary by itself, while 120 below is not; from 122 on no table is needed, hence
    // 200 and 0xFFFF.
    for (std::uint16_t code : std::initializer_list<std::uint16_t>{36, 48, 53, 115, 116, 117, 119, 121, 122,
                                                                   123, 124, 125, 126, 200, 0xFFFF}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(Key::isBoundary(code));
    }
    // Keypad Enter, Delete, Space, letters and the function keys below 122 are not.
    for (std::uint16_t code : std::initializer_list<std::uint16_t>{76, 51, 49, 0, 6, 96, 97, 98, 99, 100, 101,
                                                                   103, 109, 111, 114, 118, 120}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(Key::isBoundary(code));
    }
}

}  // namespace
}  // namespace tolva::app
