/*
 * Pins two free functions for full-width keys. One folds full-width letters and digits to ASCII
 * and answers nullopt when it changes nothing; the other grants a re-engage at most once per
 * interval, with the time of the last grant kept by the caller.
 */
#include "app/monitor/fullwidth.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tolva::app {
namespace {

TEST(Fullwidth, CollapsesOnlyLettersAndDigits) {
    struct Case {
        const char* name;
        std::u16string text;
        std::optional<std::u16string> collapsed;
    };
    // A full-width form lies 0xFEE0 above its ASCII twin, so U+FF21 becomes U+0041, the letter A.
    // The six neighbours just outside the three ranges would also turn into ASCII if a bound were
    // off by one.
    const Case cases[] = {
        {"small a", u"\uFF41", u"a"},
        {"range ends", u"\uFF10\uFF19\uFF21\uFF3A\uFF41\uFF5A", u"09AZaz"},
        {"neighbours of the ranges stay", u"\uFF0F\uFF1A\uFF20\uFF3B\uFF40\uFF5B", std::nullopt},
        {"full-width comma and ideographic space stay", u"\uFF0C\u3000", std::nullopt},
        {"digit next to kana", u"\uFF11\u3042", u"1\u3042"},
        {"mixed with ASCII and punctuation", u"a\uFF42\uFF0C\uFF23", u"ab\uFF0CC"},
        {"surrogate pair kept", u"\U0001F600\uFF41", u"\U0001F600a"},
        {"stray surrogate kept", std::u16string{char16_t{0xD83D}, char16_t{0xFF41}},
         std::u16string{char16_t{0xD83D}, u'a'}},
        {"plain ASCII", u"abc", std::nullopt},
        {"empty", u"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(collapsedFullwidthAlphanumerics(c.text), c.collapsed);
    }
}

TEST(Fullwidth, ReengageAtMostOncePerInterval) {
    // Passed by reference and moved only by a grant: key 0 at 100.0 claims, keys 1 to 9, up to
    // 100.45, do not.
    double last = 0.0;
    int reengages = 0;
    // Ten full-width keys within half a second.
    for (int key = 0; key < 10; ++key) reengages += claimFullwidthReengage(last, 100.0 + key * 0.05) ? 1 : 0;
    EXPECT_EQ(reengages, 1);
    EXPECT_DOUBLE_EQ(last, 100.0);

    // The wait still counts from 100.0. If refusals moved it, steady typing could hold off the
    // next grant forever.
    EXPECT_FALSE(claimFullwidthReengage(last, 100.8));  // must be more than the interval
    EXPECT_DOUBLE_EQ(last, 100.0);
    EXPECT_TRUE(claimFullwidthReengage(last, 100.81));
    EXPECT_DOUBLE_EQ(last, 100.81);
}

}  // namespace
}  // namespace tolva::app
