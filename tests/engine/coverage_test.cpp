#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/decision_fixture.h"
#include "engine/engine.h"
#include "engine/unicode.h"

namespace tolva::engine {
namespace {

using testing::detector_with_probability;
using testing::syllable_engine;

struct CoverCase {
    std::string text;
    std::int32_t covered;
    std::int32_t syllables;
    std::vector<Span> runs;
};

void PrintTo(const CoverCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class CoverTest : public ::testing::TestWithParam<CoverCase> {};

TEST_P(CoverTest, SegmentsLikeTheTable) {
    // "," is a syllable here and ";" is not, as "-" and "x" are not.
    static const Engine engine = syllable_engine({"su3", "cl3", "5j/", "2u04", "sl3", "u", ","});
    const CoverCase& c = GetParam();
    const std::u32string chars = unicode::decode(c.text);
    const Cover result = engine.cover(chars);
    EXPECT_EQ(result.covered, c.covered);
    EXPECT_EQ(result.syllables, c.syllables);
    EXPECT_EQ(result.runs, c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CoverTest,
    ::testing::Values(CoverCase{"", 0, 0, {}}, CoverCase{"su3cl3", 6, 2, {{0, 6}}}, CoverCase{"5j/", 3, 1, {{0, 3}}},
                      CoverCase{"2u04sl3", 7, 2, {{0, 7}}},
                      // Spaces join syllables into one run; leading and trailing ones stay outside it.
                      CoverCase{"su3 cl3", 6, 2, {{0, 7}}}, CoverCase{"su3   cl3", 6, 2, {{0, 9}}},
                      CoverCase{" su3 ", 3, 1, {{1, 4}}},
                      // Any other whitespace, an uncovered key or a non-key ends a run.
                      CoverCase{"su3\tcl3", 6, 2, {{0, 3}, {4, 7}}}, CoverCase{"su3\u00a0cl3", 6, 2, {{0, 3}, {4, 7}}},
                      CoverCase{"su3;cl3", 6, 2, {{0, 3}, {4, 7}}}, CoverCase{"su3!cl3", 6, 2, {{0, 3}, {4, 7}}},
                      // A covered comma keeps the run together.
                      CoverCase{"su3,cl3", 7, 3, {{0, 7}}},
                      // Uncovered keys are skipped.
                      CoverCase{"xsu3x", 3, 1, {{1, 4}}}, CoverCase{"-;x", 0, 0, {}},
                      // Positions count scalar values, not bytes.
                      CoverCase{"中文su3", 3, 1, {{2, 5}}}, CoverCase{"𠀀 su3 cl3", 6, 2, {{2, 9}}},
                      CoverCase{"中文。", 0, 0, {}},
                      // Upper case is not a key: the caller lower-cases first.
                      CoverCase{"SU3", 0, 0, {}}));

TEST(Cover, PrefersMostCoveredThenFewestSyllables) {
    const Engine engine = syllable_engine({"abc", "ab", "cd", "a", "b", "c", "d"});
    // ab+cd covers 4 with 2; abc+d also 2; a+b+c+d takes 4 syllables.
    EXPECT_EQ(engine.cover(U"abcd").syllables, 2);
    EXPECT_EQ(engine.cover(U"abcd").covered, 4);

    const Engine greedy_trap = syllable_engine({"abc", "ab", "cd"});
    // abc leaves d uncovered (3 of 4); ab+cd covers all four with more syllables.
    const Cover c = greedy_trap.cover(U"abcd");
    EXPECT_EQ(c.covered, 4);
    EXPECT_EQ(c.syllables, 2);
}

TEST(Cover, TriesSyllablesOfUpToSixKeys) {
    const Engine engine = syllable_engine({"abcdef", "abcdefg"});
    const Cover six = engine.cover(U"abcdef");
    EXPECT_EQ(six.covered, 6);
    EXPECT_EQ(six.syllables, 1);
    // The seven-key string is never tried: the six-key one is taken and g is skipped.
    const Cover seven = engine.cover(U"abcdefg");
    EXPECT_EQ(seven.covered, 6);
    EXPECT_EQ(seven.syllables, 1);
    EXPECT_EQ(seven.runs, (std::vector<Span>{{0, 6}}));
}

TEST(Cover, EqualPathsKeepTheOneFoundFirst) {
    // "ab" + skipped c and skipped a + "bc" both cover 2 keys with one syllable. Position 3 is
    // first reached from position 1 by "bc"; the later skip from position 2 only ties.
    const Engine engine = syllable_engine({"ab", "bc"});
    for (int repeat = 0; repeat < 3; ++repeat) {
        const Cover c = engine.cover(U"abc");
        EXPECT_EQ(c.covered, 2);
        EXPECT_EQ(c.syllables, 1);
        EXPECT_EQ(c.runs, (std::vector<Span>{{1, 3}}));
    }
    // The same tie at the start of a longer text: a+... versus ab+...
    const Engine second = syllable_engine({"ab", "bc", "d"});
    EXPECT_EQ(second.cover(U"abc d").runs, (std::vector<Span>{{1, 5}}));
}

struct AnalyzeCase {
    std::string text;
    double coverage;
    std::int32_t syllables;
};

void PrintTo(const AnalyzeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class AnalyzeTest : public ::testing::TestWithParam<AnalyzeCase> {};

TEST_P(AnalyzeTest, ReportsCoverageOfKeyCharacters) {
    static const Engine engine = syllable_engine({"su3", "cl3", "2u04"}, detector_with_probability(0.95));
    const AnalyzeCase& c = GetParam();
    const Analysis analysis = engine.analyze(c.text);
    EXPECT_DOUBLE_EQ(analysis.coverage, c.coverage);
    EXPECT_EQ(analysis.syllables, c.syllables);
    EXPECT_DOUBLE_EQ(analysis.probability, engine.detector.zhuyin_probability(c.text));
    EXPECT_NEAR(analysis.probability, 0.95, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Texts, AnalyzeTest,
                         ::testing::Values(AnalyzeCase{"", 0.0, 0}, AnalyzeCase{"su3cl3", 1.0, 2},
                                           // Upper case analyses like lower case.
                                           AnalyzeCase{"SU3", 1.0, 1}, AnalyzeCase{"Su3 CL3", 1.0, 2},
                                           // Uncovered keys lower the share; non-keys do not count.
                                           AnalyzeCase{"su3x", 0.75, 1}, AnalyzeCase{"su3!!", 1.0, 1},
                                           AnalyzeCase{"2u04x", 0.8, 1},
                                           // No key characters at all.
                                           AnalyzeCase{"中文。 !", 0.0, 0}, AnalyzeCase{"   ", 0.0, 0}));

struct HoldCase {
    double probability;
    std::string text;
    bool held;
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.probability << " \"" << c.text << '"'; }

class ShouldHoldTest : public ::testing::TestWithParam<HoldCase> {};

TEST_P(ShouldHoldTest, NeedsBothThresholds) {
    const HoldCase& c = GetParam();
    const Engine engine = syllable_engine({"su3", "cl3", "2u04"}, detector_with_probability(c.probability));
    EXPECT_EQ(engine.should_hold(c.text), c.held);
}

INSTANTIATE_TEST_SUITE_P(Verdicts, ShouldHoldTest,
                         ::testing::Values(HoldCase{0.95, "su3cl3", true},
                                           HoldCase{0.95, "2u04x", true},  // coverage exactly 0.8
                                           HoldCase{0.95, "su3x", false},  // coverage 0.75
                                           HoldCase{0.95, "中文", false},  // no keys: coverage 0
                                           HoldCase{0.85, "su3cl3", false},
                                           HoldCase{0.999, "", false},  // the empty text is never held
                                           HoldCase{0.999, "SU3CL3", true}));

TEST(ShippedResources, CoverAndHoldOnTheShippedLexicon) {
    static const EngineOrError result = Engine::from_embedded();
    const Engine* engine = engine_of(result);
    if (engine == nullptr) GTEST_SKIP() << "the embedded resources are not built in";

    for (const CoverCase& c : {CoverCase{"su3cl3", 6, 2, {{0, 6}}}, CoverCase{"su3 cl3", 6, 2, {{0, 7}}},
                               CoverCase{"5j/", 3, 1, {{0, 3}}}, CoverCase{"2u04sl3", 7, 2, {{0, 7}}},
                               CoverCase{"abc", 3, 3, {{0, 3}}}, CoverCase{"su3, cl3", 7, 3, {{0, 8}}}}) {
        const Cover cover = engine->cover(unicode::decode(c.text));
        EXPECT_EQ(cover.covered, c.covered) << c.text;
        EXPECT_EQ(cover.syllables, c.syllables) << c.text;
        EXPECT_EQ(cover.runs, c.runs) << c.text;
    }
    EXPECT_TRUE(engine->should_hold("su3cl3"));
    EXPECT_TRUE(engine->should_hold("SU3CL3"));
    EXPECT_FALSE(engine->should_hold("hello"));
    EXPECT_FALSE(engine->should_hold(""));
}

}  // namespace
}  // namespace tolva::engine
