/*
 * Checks how the engine judges whether a converted output reads as Chinese. The cases run against
 * one shared engine whose small lexicon has frequencies just on either side of the limits, so
 * changing a number there can flip cases further down. The groups go from refusing foreign
 * characters, through the share of ideographs and the rule for a single one, to how much of the
 * text known words and pairs cover. The solid-word check is also called directly, and a last test
 * uses a lexicon with no ideographs.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/decision_fixture.h"
#include "engine/engine.h"
#include "engine/unicode.h"

namespace tolva::engine {
namespace {

// word_totals sums freq over a word's rows: 中 has two rows of 250.
constexpr std::string_view fixture_entries =
    "你\tsu3\t1000\t0\n"
    "好\tcl3\t499\t0\n"
    "中\t5j/\t250\t0\n"
    "中\t5j/4\t250\t0\n"
    "文\tjp6\t300\t0\n"
    "的\t27\t5000\t0\n"
    "是\tg4\t3000\t0\n"
    "電\t2u04\t10\t0\n"
    "腦\tsl3\t10\t0\n"
    "一\tu\t100\t0\n"
    "樣\tu;4\t100\t0\n"
    "ㄅ\t1\t9000\t0\n"
    "你好\tsu3cl3\t20\t0\n"
    "電腦\t2u04sl3\t19\t0\n"
    "中文\t5j/jp6\t100\t0\n"
    "的中\t275j/\t100\t0\n"
    "好電腦的是\tcl32u04sl327g4\t50\t0\n";

// Weights 20 and 19 sit on either side of the limit for a pair. 電腦 also has frequency 19 as a
// word, so neither route accepts it.
constexpr std::string_view fixture_patterns = "PAT\t一\t樣\t20\nPAT\t電\t腦\t19\n";

const Engine& fixture_engine() {
    // Built on the first call and then shared by the parameterized tests, which only read it;
    // being static, it outlives the returned reference.
    static const Engine engine =
        testing::build_engine(testing::lexicon_text(fixture_entries, fixture_patterns), testing::always_zhuyin());
    return engine;
}

struct OutputCase {
    std::string input;
    std::string output;
    bool reasonable;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OutputCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << '"' << c.input << "\" -> \"" << c.output << '"'; }

class OutputIsReasonableTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputIsReasonableTest, Decides) {
    const OutputCase& c = GetParam();
    EXPECT_EQ(fixture_engine().output_is_reasonable(c.input, c.output), c.reasonable);
}

INSTANTIATE_TEST_SUITE_P(NotChinese, OutputIsReasonableTest,
                         ::testing::Values(OutputCase{"su3cl31", "你好ㄅ", false}, OutputCase{"su3cl3", "你好ˇ", false},
                                           OutputCase{"su3cl3", "", false}, OutputCase{"su3cl3", " \t\u3000", false},
                                           OutputCase{"su3cl3 hello", "你好 hello", false},
                                           OutputCase{"su3cl3", "你好a", false}, OutputCase{"Su3cl3", "S你好", false}));

// The limit lies between 2 of 3 and 3 of 4. Whitespace is left out of the count: with its blank, 你
// 好 would be 2 of 3 and fail. In the last rows a third character that is no ideograph gives that
// same failing share.
INSTANTIATE_TEST_SUITE_P(
    IdeographShare, OutputIsReasonableTest,
    ::testing::Values(OutputCase{"su3cl3", "你好", true}, OutputCase{"su3cl3", " 你好 ", true},
                      OutputCase{"su3cl3.", "你好。", false},      // 2 of 3
                      OutputCase{"su3cl3cl3.", "你好好。", true},  // 3 of 4
                      OutputCase{"su3cl3", "你好Ａ", false},       // full-width letters are not ideographs
                      OutputCase{"su3cl312", "你好12", false}, OutputCase{"su3 cl3", "你 好", true},
                      OutputCase{"", "。。", false},
                      // Ideographs outside the basic block.
                      OutputCase{"su3cl3x", "你好\U00020000", true}, OutputCase{"su3cl3x", "你好\U0002A6DF", true},
                      OutputCase{"su3cl3x", "你好\U0002A6E0", false}, OutputCase{"su3cl3x", "你好\u3400", true},
                      OutputCase{"su3cl3x", "你好\uF900", true}, OutputCase{"su3cl3x", "你好\u3007", false}));

// A single ideograph passes only for at most two typed keys. Case and blanks do not matter, and
// characters outside the key set are not counted: s'u makes three keys, s-u makes two.
INSTANTIATE_TEST_SUITE_P(SingleIdeograph, OutputIsReasonableTest,
                         ::testing::Values(OutputCase{"su", "你", true}, OutputCase{"su3", "你", false},
                                           OutputCase{"SU", "你", true}, OutputCase{" s u ", "你", true},
                                           // The typed-key set has ' [ ] but not -.
                                           OutputCase{"s'u", "你", false}, OutputCase{"s[u", "你", false},
                                           OutputCase{"su]", "你", false}, OutputCase{"s-u", "你", true},
                                           OutputCase{"s=u", "你", true},
                                           // word_totals of the character: 499 fails, 500 (two rows) passes.
                                           OutputCase{"cl", "好", false}, OutputCase{"5j", "中", true},
                                           OutputCase{"", "的", true}));

// Either cover must reach 0.4: 2 of 5 does, 2 of 6 is 0.33. Pairs are counted between neighbours,
// so 一樣電腦 has three and only 一樣 counts. In 你好電腦的是 taking 你好 leaves 2 of 6 covered, where 好電腦的是
// would have covered 5 of 6.
INSTANTIATE_TEST_SUITE_P(WordAndPairCover, OutputIsReasonableTest,
                         ::testing::Values(
                             // A known word from 20 on; 19 is not one, nor a pair of weight 19.
                             OutputCase{"su3cl3", "你好", true}, OutputCase{"2u04sl3", "電腦", false},
                             // Word cover 2 of 5 passes, 2 of 6 does not.
                             OutputCase{"x", "你好電腦電", true}, OutputCase{"x", "你好電腦電腦", false},
                             // Pairs: 一樣 has weight 20; 1 of 2 and 2 of 5 pass, 1 of 3 does not.
                             OutputCase{"u;4", "一樣", true}, OutputCase{"x", "一樣電", true},
                             OutputCase{"x", "一樣電一樣腦", true}, OutputCase{"x", "一樣電腦", false},
                             OutputCase{"x", "一 樣", true},
                             // The longest word first, never reconsidered: 你好 is taken, so 好電腦的是 is never seen.
                             OutputCase{"x", "你好電腦的是", false},
                             // Neither cover reaches 0.4: a solid word with very common characters around it.
                             OutputCase{"x", "中文的是的是", true}, OutputCase{"x", "中文你的是的", false}));

struct SolidCase {
    std::string chars;
    bool solid;
};

void PrintTo(const SolidCase& c, std::ostream* os) { *os << '"' << c.chars << '"'; }

class SolidWordTest : public ::testing::TestWithParam<SolidCase> {};

TEST_P(SolidWordTest, NeedsOneSolidWordAndCommonSingles) {
    const SolidCase& c = GetParam();
    EXPECT_EQ(fixture_engine().has_solid_word_with_common_singles(unicode::decode(c.chars)), c.solid);
}

// 中文 at 100 is solid while 你好 at 20 is not. Each character left over must be very common: 是 at
// 3000 qualifies, 你 at 1000 does not. With no word at all, common characters alone fail.
INSTANTIATE_TEST_SUITE_P(Texts, SolidWordTest,
                         ::testing::Values(SolidCase{"", false}, SolidCase{"的", false}, SolidCase{"的是", false},
                                           SolidCase{"中文", true}, SolidCase{"中文的", true},
                                           SolidCase{"是中文的", true}, SolidCase{"中文你", false},
                                           SolidCase{"你好", false},  // 20 is a known word, not a solid one
                                           // 的中 is taken first, leaving 文 (300) alone.
                                           SolidCase{"的中文", false}, SolidCase{"中文中文", true}));

// The only row is a Bopomofo symbol, so even su with 你, accepted by the shared engine, is refused.
TEST(Plausibility, EmptyTablesRefuseEverything) {
    const Engine engine = testing::build_engine(testing::lexicon_text("ㄋ\ts\t10\t0\n"), testing::always_zhuyin());
    EXPECT_FALSE(engine.output_is_reasonable("su", "你"));
    EXPECT_FALSE(engine.output_is_reasonable("su3cl3", "你好"));
    EXPECT_FALSE(engine.has_solid_word_with_common_singles(U"你好"));
}

}  // namespace
}  // namespace tolva::engine
