/*
 * Checks which typed tokens the engine protects from conversion. Capitals, options, code and
 * numbers are recognised by the shape of the token alone, while English words are looked up in the
 * small list built into the shared engine. One matching rule is enough, so a token expected to be
 * unprotected has to miss every rule and not just the one its group is named after. The last test
 * calls the English word check directly, without an engine.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/decision_fixture.h"
#include "engine/engine.h"
#include "engine/protection.h"
#include "engine/unicode.h"

namespace tolva::engine {
namespace {

struct TokenCase {
    std::string token;
    // Carries the suffix because protected alone is a C++ keyword.
    bool protected_token;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << '"' << c.token << '"'; }

// The word list of these tests; comments and blank lines are dropped by with_english.
constexpr std::string_view fixture_words = "# fixture\nhello\nworld\ndon\nmail\ntest\ncode\nhe\ne\nab\nabc\n";

const Engine& fixture_engine() {
    static const Engine engine =
        testing::build_engine(testing::lexicon_text("你\tsu3\t10\t0\n"), testing::always_zhuyin(), fixture_words);
    return engine;
}

class ProtectionTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ProtectionTest, FollowsTheEightRules) {
    const TokenCase& c = GetParam();
    EXPECT_EQ(fixture_engine().is_protected(unicode::decode(c.token)), c.protected_token);
}

INSTANTIATE_TEST_SUITE_P(UpperCase, ProtectionTest,
                         ::testing::Values(TokenCase{"Su3", true}, TokenCase{"su3CL3", true}, TokenCase{"A", true},
                                           // Only ASCII capitals count.
                                           TokenCase{"Ésu3", false}, TokenCase{"Ｓu3", false}));

// Two leading dashes are enough by themselves, but a single dash needs a letter right after it, so
// "-," stays unprotected. The dash must open the token: a-v is no option.
INSTANTIATE_TEST_SUITE_P(Options, ProtectionTest,
                         ::testing::Values(TokenCase{"--verbose", true}, TokenCase{"--", true}, TokenCase{"-v", true},
                                           TokenCase{"-su3", true}, TokenCase{"-", false}, TokenCase{"-,", false},
                                           TokenCase{"a-v", false}));

// One such character anywhere protects the token, but a colon or > counts only as part of ::, ://,
// -> or =>. The prefix 0x needs no digits after it.
INSTANTIATE_TEST_SUITE_P(Code, ProtectionTest,
                         ::testing::Values(TokenCase{"x=1", true}, TokenCase{"su3_cl3", true}, TokenCase{"{", true},
                                           TokenCase{"[su3]", true}, TokenCase{"\"", true}, TokenCase{"`", true},
                                           TokenCase{"a\\b", true}, TokenCase{"|", true}, TokenCase{"&", true},
                                           TokenCase{"*", true}, TokenCase{"#1", true}, TokenCase{"$", true},
                                           TokenCase{"%", true}, TokenCase{"me@x", true}, TokenCase{"^", true},
                                           TokenCase{"~", true}, TokenCase{"a::b", true}, TokenCase{"ftp://x", true},
                                           TokenCase{"a->b", true}, TokenCase{"x=>y", true}, TokenCase{"0x1f", true},
                                           TokenCase{"0x", true},
                                           // Look-alikes that are not code.
                                           TokenCase{"a:b", false}, TokenCase{"a>b", false}, TokenCase{"ox1f", false},
                                           TokenCase{"a_", true}));

// A token of ASCII digits and punctuation is protected if it has at least one digit, so 5/ is a
// number although both characters are also layout keys. A letter ends this: 5j/ is unprotected.
INSTANTIATE_TEST_SUITE_P(Numbers, ProtectionTest,
                         ::testing::Values(TokenCase{"2024", true}, TokenCase{"3.14", true}, TokenCase{"5/", true},
                                           TokenCase{"1", true}, TokenCase{"-5", true}, TokenCase{"１２", false},
                                           TokenCase{",,,", false}, TokenCase{"。", false}, TokenCase{"中文", false}));

// Outer punctuation is dropped and the rest split into parts, of which one listed part is enough:
// don't gives don and t, and don decides. The length limit applies even to listed words: e and ab
// are in the list, yet e.g and ab-x fail.
INSTANTIATE_TEST_SUITE_P(
    EnglishWords, ProtectionTest,
    ::testing::Values(TokenCase{"hello", true}, TokenCase{"hello,", true}, TokenCase{"(hello)", true},
                      TokenCase{"'hello'", true}, TokenCase{"don't", true}, TokenCase{"don\u2019t", true},
                      TokenCase{"e-mail", true}, TokenCase{"hello/world", true}, TokenCase{"test.code", true},
                      TokenCase{"he", true},
                      // A single part needs 2 letters; one of several parts needs 3.
                      TokenCase{"e", false}, TokenCase{"e.g", false}, TokenCase{"e.g.", false},
                      TokenCase{"ab-x", false}, TokenCase{"abc-x", true}, TokenCase{"x..abc", true},
                      // Every part must be all a–z; "," is not a splitter.
                      TokenCase{"hello3", false}, TokenCase{"hello,world", false}, TokenCase{"héllo", false},
                      TokenCase{"hello-wörld", false},
                      // Unlisted words and key runs.
                      TokenCase{"su3", false}, TokenCase{"5j/", false}, TokenCase{"cl3", false},
                      TokenCase{"vu/", false}, TokenCase{"hellos", false}, TokenCase{"su", false}));

// With an empty list even don't is refused, so no word is built in. Empty parts are ignored:
// -mail- comes down to mail, while "--" leaves nothing to look up and fails here, although the
// option rule protects it.
TEST(EnglishWordToken, DependsOnlyOnTheList) {
    const WordHashSet empty;
    const std::string_view listed[] = {"don", "mail"};
    const WordHashSet words = WordHashSet::of(listed);
    EXPECT_FALSE(is_english_word_token(U"don't", empty));
    EXPECT_TRUE(is_english_word_token(U"don't", words));
    EXPECT_TRUE(is_english_word_token(U"-mail-", words));
    EXPECT_FALSE(is_english_word_token(U"--", words));
    EXPECT_FALSE(is_english_word_token(U"", words));
    EXPECT_FALSE(is_english_word_token(U"'-'", words));
}

}  // namespace
}  // namespace tolva::engine
