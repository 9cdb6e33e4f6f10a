#include <algorithm>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/decision_fixture.h"
#include "engine/engine.h"
#include "engine/unicode.h"

namespace tolva::engine {
namespace {

// Words for 你好 and 中文 and a symbol row for every key they use, so that any run of
// those keys is covered; the symbol row of 1 lets a conversion keep a Bopomofo mark.
constexpr std::string_view fixture_entries =
    "你\tsu3\t1000\t0\n"
    "好\tcl3\t800\t0\n"
    "你好\tsu3cl3\t500\t10\n"
    "中\t5j/\t900\t0\n"
    "文\tjp6\t700\t0\n"
    "中文\t5j/jp6\t400\t10\n"
    "ㄋ\ts\t1\t0\n"
    "ㄧ\tu\t1\t0\n"
    "ˇ\t3\t1\t0\n"
    "ㄏ\tc\t1\t0\n"
    "ㄠ\tl\t1\t0\n"
    "ㄅ\t1\t1\t0\n"
    "ㄤ\t;\t1\t0\n";

constexpr std::string_view fixture_words = "hello\nworld\ndon\n";

// The whole-text tests use a detector that calls everything Zhuyin; the run tests one
// that calls any text holding "!" or ";" English.
const Engine& zhuyin_engine() {
    static const Engine engine =
        testing::build_engine(testing::lexicon_text(fixture_entries), testing::always_zhuyin(), fixture_words);
    return engine;
}

const Engine& marker_engine() {
    static const Engine engine = testing::build_engine(testing::lexicon_text(fixture_entries),
                                                       testing::english_marker_detector("!;"), fixture_words);
    return engine;
}

struct ReplacementCase {
    std::string text;
    std::optional<std::string> expected;
};

void PrintTo(const ReplacementCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ReplacementTest : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(ReplacementTest, PlansTheBuffer) {
    const ReplacementCase& c = GetParam();
    EXPECT_EQ(zhuyin_engine().replacement(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(WholeText, ReplacementTest,
                         ::testing::Values(
                             // The buffer after the first of two spaces; the search drops the space.
                             ReplacementCase{"su3cl3 ", "你好"}, ReplacementCase{"su3cl3", "你好"},
                             ReplacementCase{"su3 cl3 ", "你好"}, ReplacementCase{"5j/jp6su3cl3 ", "中文你好"},
                             // A capital protects its token.
                             ReplacementCase{"Su3cl3 ", std::nullopt}, ReplacementCase{"su3 Cl3 ", std::nullopt},
                             // One syllable is not enough for the whole text.
                             ReplacementCase{"su3 ", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(NothingToConvert, ReplacementTest,
                         ::testing::Values(ReplacementCase{"", std::nullopt}, ReplacementCase{"   ", std::nullopt},
                                           ReplacementCase{"5/ 1", std::nullopt},
                                           ReplacementCase{"5/ 1 ", std::nullopt}, ReplacementCase{",,,", std::nullopt},
                                           ReplacementCase{"-", std::nullopt}, ReplacementCase{"中文", std::nullopt},
                                           ReplacementCase{"hello world ", std::nullopt},
                                           // A lower-case form longer than the text: left alone.
                                           ReplacementCase{"\u0130su3cl3 ", std::nullopt},
                                           // Not valid UTF-8: never rewritten.
                                           ReplacementCase{"su3cl3\xff", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    ProtectedTokens, ReplacementTest,
    ::testing::Values(
        // A stretch beside a protected token converts only from 5 syllables on.
        ReplacementCase{"2024 su3cl3 ", std::nullopt},
        ReplacementCase{"2024 su3cl3su3cl3su3cl3su3cl3su3cl3su3cl3 ", "2024 你好你好你好你好你好你好 "},
        ReplacementCase{"su3cl3su3cl3su3cl3su3cl3su3cl3su3cl3\t2024", "你好你好你好你好你好你好\t2024"},
        // Protected words stay, and then the output is not Chinese throughout.
        ReplacementCase{"hello su3cl3su3cl3su3 ", std::nullopt}, ReplacementCase{"su3cl3su3cl3su3 X", std::nullopt},
        ReplacementCase{"don't su3cl3su3cl3su3", std::nullopt}));

class RunReplacementTest : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(RunReplacementTest, ConvertsRunsThatLookLikeZhuyin) {
    const ReplacementCase& c = GetParam();
    EXPECT_EQ(marker_engine().replacement(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunReplacementTest,
                         ::testing::Values(ReplacementCase{"su3cl3su3cl3su3!", "你好你好你!"},
                                           ReplacementCase{"su3cl3su3cl3su3!5j/jp65j/jp65j/", "你好你好你!中文中文中"},
                                           // A run needs 5 syllables of its own.
                                           ReplacementCase{"su3cl3su3cl3!", std::nullopt},
                                           ReplacementCase{"su3cl3su3cl3su3!su3cl3", std::nullopt}));

TEST(RenderBody, RunsAreReplacedFromTheLastSoEarlierRangesStayValid) {
    const Engine& engine = marker_engine();
    EXPECT_EQ(engine.render_body("su3cl3su3cl3su3!5j/jp65j/jp65j/!su3cl3", false), "你好你好你!中文中文中!su3cl3");
    // Text outside the runs stays as typed, capitals included.
    EXPECT_EQ(engine.render_body("X!su3cl3su3cl3su3!X", false), "X!你好你好你!X");
    // A run whose own text looks like English (it holds ";") is left alone.
    EXPECT_EQ(engine.render_body("su3cl3su3cl3su3!su3cl3;su3cl3su3", false), "你好你好你!su3cl3;su3cl3su3");
}

TEST(RenderBody, RunConversionKeepsBopomofoMarks) {
    // The run route does not retry without symbol words; the plausibility check refuses it.
    const Engine& engine = marker_engine();
    EXPECT_EQ(engine.render_body("su3cl3su3cl31!", false), "你好你好ㄅ!");
    EXPECT_EQ(engine.replacement("su3cl3su3cl31!"), std::nullopt);
}

TEST(RenderBody, WholeTextRetriesWithoutSymbolWords) {
    // 你好ㄅ holds a mark, so the text is searched again without symbol words: 1 stays a key.
    EXPECT_EQ(zhuyin_engine().render_body("su3cl31", false), "你好1");
    EXPECT_EQ(zhuyin_engine().render_body("su3cl3", false), "你好");
}

TEST(RenderBody, LowerCasingThatChangesTheLengthLeavesTheTextAlone) {
    EXPECT_EQ(zhuyin_engine().render_body("\u0130su3cl3", false), "\u0130su3cl3");
    EXPECT_EQ(zhuyin_engine().render_body("\u0130su3cl3su3cl3su3", true), "\u0130su3cl3su3cl3su3");
    // Σ lower-cases to one character: converted as usual.
    EXPECT_EQ(zhuyin_engine().render_body("\u03a3SU3CL3", false), "\u03c3你好");
}

TEST(RenderBody, NeedsCoverageAndZhuyin) {
    // q, w, e have no syllable. 12 of 15 keys covered is enough for the whole text; 6 of 8 is
    // not, and then the single run is too short.
    EXPECT_NE(zhuyin_engine().render_body("su3cl3su3cl3qwe", false), "su3cl3su3cl3qwe");
    EXPECT_EQ(zhuyin_engine().render_body("su3cl3qw", false), "su3cl3qw");
    EXPECT_EQ(zhuyin_engine().render_body("su3cl3qwe", false), "su3cl3qwe");

    const auto engine_with = [](double probability) {
        return testing::build_engine(testing::lexicon_text(fixture_entries),
                                     testing::detector_with_probability(probability));
    };
    EXPECT_EQ(engine_with(0.95).render_body("su3cl3", false), "你好");
    EXPECT_EQ(engine_with(0.85).render_body("su3cl3", false), "su3cl3");
    EXPECT_EQ(engine_with(0.85).render_body("su3cl3su3cl3su3", false), "su3cl3su3cl3su3");
}

struct SegmentCase {
    std::u32string chars;
    std::string expected;
};

class RenderSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(RenderSegmentTest, KeepsSurroundingWhitespace) {
    const SegmentCase& c = GetParam();
    EXPECT_EQ(zhuyin_engine().render_segment(c.chars), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Stretches, RenderSegmentTest,
                         ::testing::Values(SegmentCase{U"", ""}, SegmentCase{U"  ", "  "},
                                           SegmentCase{U" 。, ", " 。, "},
                                           SegmentCase{U" su3cl3su3cl3 ", " su3cl3su3cl3 "},
                                           SegmentCase{U"\u3000 su3cl3su3cl3su3\t", "\u3000 你好你好你\t"},
                                           SegmentCase{U"su3cl3 5j/jp6su3", "你好中文你"}));

TEST(Replacement, TyposOnlyFromFourSyllablesOfAWholeText) {
    // x is a neighbour of c: "su3xl3" is 你好 with one substituted key.
    const std::string typo_entries = std::string(fixture_entries) + "ㄌ\tx\t1\t0\n";
    const Engine four = testing::build_engine(testing::lexicon_text(typo_entries), testing::always_zhuyin());
    // su3 x l 3: four syllables, typos allowed.
    EXPECT_EQ(four.replacement("su3xl3 "), "你好");
    // Inside a segment typos are never allowed.
    EXPECT_NE(four.render_body("su3xl3su3cl3su3", true), "你好你好你");
    EXPECT_EQ(four.render_body("su3xl3su3cl3su3", false), "你好你好你");

    // With l3 a syllable the same keys are su3 x l3: three syllables, no typos.
    const Engine three =
        testing::build_engine(testing::lexicon_text(typo_entries + "了\tl3\t1\t0\n"), testing::always_zhuyin());
    EXPECT_EQ(three.replacement("su3xl3 "), std::nullopt);
}

// End to end on the shipped lexicon, detector and word list.
class ShippedResources : public ::testing::Test {
protected:
    static const Engine* engine() {
        static const EngineOrError result = Engine::from_embedded();
        return engine_of(result);
    }

    void SetUp() override {
        if (engine() == nullptr) GTEST_SKIP() << "the embedded resources are not built in";
    }
};

TEST_F(ShippedResources, ConvertsADoubleSpaceBuffer) {
    EXPECT_EQ(engine()->replacement("su3cl3 "), "你好");
    EXPECT_EQ(engine()->replacement("2u04sl3 "), "電腦");
}

TEST_F(ShippedResources, LeavesNumbersEnglishAndCapitalsAlone) {
    for (const char* text : {"5/ 1", "5/ 1 ", "hello world", "hello world ", "Su3cl3 ", "su3cl3 X ",
                             "su3cl3 2u04sl3 Hello ", "don't 2u04sl3 5j/jp6 "}) {
        EXPECT_EQ(engine()->replacement(text), std::nullopt) << text;
    }
}

TEST_F(ShippedResources, KeepsANumberAndConvertsTheRest) {
    // 以播放位置設定選取區域右邊界: fourteen syllables beside the protected 2024.
    const auto result = engine()->replacement("2024 u31i4z;4jo454gk42u/4vm03fm3fmm4u.41u0ru,4 ");
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->starts_with("2024 ")) << *result;
    const std::u32string rest = unicode::decode(result->substr(5));
    EXPECT_GE(std::count_if(rest.begin(), rest.end(), unicode::is_ideograph), 12) << *result;
    EXPECT_FALSE(std::any_of(rest.begin(), rest.end(), unicode::is_ascii_letter)) << *result;
}

TEST_F(ShippedResources, WordTestOnTheShippedList) {
    EXPECT_TRUE(engine()->is_protected(U"don't"));
    EXPECT_TRUE(engine()->is_protected(U"hello"));
    EXPECT_FALSE(engine()->is_protected(U"e.g"));
    EXPECT_FALSE(engine()->is_protected(U"su3"));
    EXPECT_FALSE(engine()->is_protected(U"vu/"));
}

}  // namespace
}  // namespace tolva::engine
