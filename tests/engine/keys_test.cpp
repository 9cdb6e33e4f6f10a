#include <string>

#include <gtest/gtest.h>

#include "engine/keys.h"

namespace tolva::engine {
namespace {

const std::u32string all_keys = U"abcdefghijklmnopqrstuvwxyz0123456789,-./;";

TEST(Keys, ExactlyTheFortyOneLayoutKeys) {
    int count = 0;
    for (char32_t c = 0; c < 0x3100; ++c) count += is_key(c) ? 1 : 0;
    EXPECT_EQ(count, 41);
    for (char32_t c : all_keys) EXPECT_TRUE(is_key(c)) << static_cast<char>(c);
    for (char32_t c : std::u32string(U" =['A\\`ㄅ中\t")) EXPECT_FALSE(is_key(c));
}

TEST(Keys, NeighboursInTableOrder) {
    const struct {
        char32_t key;
        std::u32string_view expected;
    } cases[] = {
        {U'd', U"ersfxc"}, {U'1', U"2q"}, {U'p', U"0-ol;"}, {U'/', U";."}, {U'q', U"12wa"}, {U'm', U"jkn,"},
        {U' ', U""},       {U'=', U""},   {U'A', U""},      {U'[', U""},   {U'\'', U""},    {U'中', U""},
    };
    for (const auto& c : cases) EXPECT_EQ(neighbours(c.key), c.expected) << static_cast<std::uint32_t>(c.key);
}

TEST(Keys, NeighbourRelationIsSymmetricWithinTheKeys) {
    for (char32_t k : all_keys) {
        for (char32_t n : neighbours(k)) {
            EXPECT_TRUE(is_key(n));
            EXPECT_NE(n, k);
            const std::u32string_view back = neighbours(n);
            EXPECT_NE(back.find(k), std::u32string_view::npos)
                << static_cast<char>(k) << " lists " << static_cast<char>(n) << " but not the other way";
        }
    }
}

TEST(Keys, StrayKeys) {
    const struct {
        std::u32string_view run;
        std::size_t index;
        bool stray;
    } cases[] = {
        {U"5jj/", 2, true},   // repeats the key before it
        {U"5jj/", 1, false},  // the earlier key of a doubled pair
        {U"5jm/", 1, true},   // touches the key after it
        {U"sd", 0, true},     // touches the key after it
        {U"sd", 1, true},     // touches the key before it
        {U"5j/", 0, false},  {U"5j/", 1, false}, {U"5j/", 2, false},
        {U"d f", 0, false},                                           // a space breaks the neighbourhood
        {U"d f", 2, false},  {U"d", 0, false},                        // a run of one key
        {U"s!", 1, false},                                            // not a key
        {U"a 中", 1, false}, {U"a中", 1, false}, {U"中d", 1, false},  // the character before is not a key
        {U"Sd", 1, false},                                            // upper case is not a key
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stray_key(c.run, c.index), c.stray)
            << "index " << c.index << " of a run of " << c.run.size() << " characters";
    }
}

}  // namespace
}  // namespace tolva::engine
