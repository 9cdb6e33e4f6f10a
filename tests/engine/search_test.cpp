#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_fixture.h"

namespace tolva::engine {
namespace {

struct Case {
    const char* text;
    const char* expected;
};

class WorkedExamples : public ::testing::Test {
protected:
    const Engine engine = fixture::engine(fixture::read("worked_examples.lexicon"));

    double score_of(std::u32string_view keys) const {
        return engine.nodes.score(engine.nodes.words(engine.nodes.find(keys)).first);
    }
};

TEST_F(WorkedExamples, WordScoresMatchTheQuotedFigures) {
    EXPECT_NEAR(score_of(U"5j/jp6"), -6.88, 0.005);  // 中文: freq 1960, boost 14
    EXPECT_NEAR(score_of(U"5j/"), -5.81, 0.005);     // 中
    EXPECT_NEAR(score_of(U"jp6"), -6.65, 0.01);      // 文
    EXPECT_NEAR(score_of(U"5j/jp6"), std::log(1960.0) - std::log(26962878.0) + 1.7 + 0.35 * std::log(15.0), 1e-12);
    // One-character words get no boost; only a positive boost counts.
    const Engine boosted =
        fixture::engine(fixture::lexicon("中\tk\t100\t50\n中文\tkk\t100\t-5\n中文字\tkkk\t100\t0\n"));
    const double base = std::log(100.0) - std::log(1000000.0);
    const auto best_score = [&boosted](std::u32string_view keys) {
        return boosted.nodes.score(boosted.nodes.words(boosted.nodes.find(keys)).first);
    };
    EXPECT_DOUBLE_EQ(best_score(U"k"), base);
    EXPECT_DOUBLE_EQ(best_score(U"kk"), base + 1.7);
    EXPECT_DOUBLE_EQ(best_score(U"kkk"), base + 2 * 1.7);
}

TEST_F(WorkedExamples, ExactRuns) {
    const Case cases[] = {
        {"", ""},
        {"5j/jp6", "中文"},        // one word beats two: about -6.88 against -12.5
        {"5j/ jp6", "中文"},       // a space inside a word is skipped
        {"5J/JP6", "中文"},        // lower-cased first
        {"  5j/  jp6  ", "中文"},  // spaces never reach the output
        {"5j/!", "中!"},           // a character that is not a key is copied
        {"!5j/", "!中"},
        {"中文", "中文"},  // text that is already Chinese stays
        {"5j/=jp6", "中=文"},
        {"su3cl3", "你好"},
        {"2u04sl3", "電腦"},
        {"uai6uu;4", "一模一樣"},
        {"u ai6 u u;4", "一模一樣"},
        {"ful3zj4s06jo6j6au35tjo", "巧婦難為無米之炊"},
        {"xq", "xq"},  // keys that start no word are kept
    };
    for (const Case& c : cases) EXPECT_EQ(engine.search(c.text, false, true), c.expected) << c.text;
}

TEST_F(WorkedExamples, SymbolWordsOnlyWhenAllowed) {
    EXPECT_EQ(engine.search("1", false, false), "1");
    EXPECT_EQ(engine.search("1", false, true), "ㄅ");
    EXPECT_EQ(engine.search("su3 3", false, true), "你ˇ");
    EXPECT_EQ(engine.search("su3 3", false, false), "你3");
}

// The three digits and more before 號 (cl4, cl6) are kept when the lexicon does not spell them.
TEST(Search, NumbersBeforeTheNumberSign) {
    const std::string plain = fixture::lexicon("一\t1\t1000\t0\n號\tcl4\t1000\t0\n號\tcl6\t1000\t0\n");
    const std::string spelled = plain + "壹貳參\t123\t1000\t0\n";
    const struct {
        const std::string* lexicon;
        const char* text;
        const char* expected;
    } cases[] = {
        {&plain, "123cl4", "123號"},      {&plain, "1234cl6", "1234號"},
        {&plain, "12cl4", "一2號"},     // two digits: keys as usual
        {&plain, "123cl5", "一23cl5"},  // no 號 after them
        {&plain, "123 cl4", "一23號"},  // a space in between
        {&plain, "123", "一23"},          {&plain, "x1234cl4", "x1234號"},
        {&spelled, "123cl4", "壹貳參號"},  // the lexicon spells the digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixture::engine(*c.lexicon).search(c.text, false, false), c.expected) << c.text;
}

// 二 scores better than 一 alone, but 一模一樣 wins through the pattern bonus once
// both survive the beam cut at position 3, where four candidates are waiting.
TEST(Search, BeamCutDecidesWhatSurvives) {
    const std::string entries = "一\tu\t100\t0\n二\tu\t200\t0\n模\tm\t100\t0\n樣\ty\t100\t0\n";
    const struct {
        const char* beam;
        const char* expected;
    } cases[] = {{"0", "umuy"}, {"1", "二模二樣"}, {"3", "二模二樣"}, {"4", "一模一樣"}, {"48", "一模一樣"}};
    for (const auto& c : cases) {
        const std::string lexicon =
            fixture::lexicon(entries, std::string("PAT\t一\t樣\t1000000000\nPARAM\tbeam\t") + c.beam + "\n");
        EXPECT_EQ(fixture::engine(lexicon).search("umuy", false, true), c.expected) << "beam " << c.beam;
    }
    // With beam 0 every non-empty run comes back as typed, not lower-cased.
    const Engine none = fixture::engine(fixture::lexicon(entries, "PARAM\tbeam\t0\n"));
    EXPECT_EQ(none.search("UMuy", true, true), "UMuy");
    EXPECT_EQ(none.search("", true, true), "");
}

// 甲 and 乙 tie within 1e-9 or not, directly and after recombination under the
// same last three characters (丙丁戊).
TEST(Search, TiesWithinToleranceGoToTheByteSmallerText) {
    const struct {
        const char* jia_freq;
        const char* expected;
    } cases[] = {
        {"2000000000", "乙"},  // equal scores: 乙 (E4 B9 99) sorts before 甲 (E7 94 B2)
        {"2000000001", "乙"},  // 甲 better by 5e-10: still a tie
        {"2000000004", "甲"},  // 甲 better by 2e-9
        {"1999999990", "乙"},
    };
    for (const auto& c : cases) {
        const std::string lexicon =
            fixture::lexicon(std::string("甲\ta\t") + c.jia_freq + "\t0\n乙\ta\t2000000000\t0\n丙丁戊\tb\t5\t0\n");
        const Engine engine = fixture::engine(lexicon);
        EXPECT_EQ(engine.search("a", false, true), c.expected) << c.jia_freq;
        EXPECT_EQ(engine.search("ab", false, true), std::string(c.expected) + "丙丁戊") << c.jia_freq;
    }
}

TEST(Search, LongRunsOfTiedWordsGoToTheByteSmallestText) {
    // Every mix of the two words scores the same: the texts that meet part anywhere back in the
    // run, and the byte-smallest, all 嗯 (E5 97 AF before E6 81 81), must win.
    const Engine engine = fixture::engine(fixture::lexicon("摁\tp4\t63\t0\n嗯\tp4\t63\t0\n"));
    std::string keys;
    std::string expected;
    for (int i = 0; i < 600; ++i) {
        keys += "p4";
        expected += "嗯";
    }
    EXPECT_EQ(engine.search(keys, true, true), expected);
    EXPECT_EQ(engine.search("摁" + keys, true, true), "摁" + expected);
}

TEST(Search, PatternBonusAppliesAcrossWords) {
    const std::string entries = "一\tu\t100\t0\n二\tu\t150\t0\n模\tm\t100\t0\n樣\ty\t100\t0\n";
    // Without the pattern 二 wins everywhere; with it, the A X A Y shape does.
    EXPECT_EQ(fixture::engine(fixture::lexicon(entries)).search("umuy", false, true), "二模二樣");
    EXPECT_EQ(fixture::engine(fixture::lexicon(entries, "PAT\t一\t樣\t304\n")).search("umuy", false, true), "一模一樣");
    EXPECT_EQ(
        fixture::engine(fixture::lexicon(entries, "PAT\t一\t樣\t304\nPARAM\tpattern\t0\n")).search("umuy", false, true),
        "二模二樣");
}

TEST(Search, RawKeysOnlyWhereNoWordStarts) {
    // A key is kept raw only where no word starts; a walk that stops before a word's
    // last key starts none.
    const Engine engine = fixture::engine(fixture::lexicon("甲乙\tab\t5\t0\n丙\tc\t5\t0\n"));
    const Case cases[] = {
        {"ab", "甲乙"},  {"abc", "甲乙丙"},
        {"cb", "丙b"},   {"ac", "a丙"},  // the walk from a stops at c: no word ends there
        {"a b", "甲乙"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine.search(c.text, false, true), c.expected) << c.text;
}

TEST(Search, ScalarPositionsAndFullLowerCasing) {
    const Engine engine = fixture::engine(fixture::lexicon("一\ti\t100\t0\n"));
    // İ lower-cases to i followed by U+0307: the i is a key, the combining mark is copied.
    EXPECT_EQ(engine.search("İ", false, true), "一\xCC\x87");
    EXPECT_EQ(engine.search("IΣ", false, true), "一ς");  // a word-final sigma
    EXPECT_EQ(engine.search("😀i", false, true), "😀一");
}

}  // namespace
}  // namespace tolva::engine

namespace tolva::engine {
namespace {

TEST(Search, ThreadsShareOneEngine) {
    // Each thread keeps its own search buffers: runs of different lengths,
    // searched on several threads at once, give what one thread gives.
    const Engine engine = fixture::engine(fixture::read("worked_examples.lexicon"));
    const std::vector<std::string> runs = {"5j/jp6", "5j/pj6 su3cl3", "cl3", "ji3g45j/jp6su3cl3xu4", "", "5j/ jp6"};
    std::vector<std::string> expected;
    expected.reserve(runs.size());
    for (const std::string& run : runs) expected.push_back(engine.convert(run));
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                const std::size_t k = (t + static_cast<std::size_t>(round)) % runs.size();
                if (engine.convert(runs[k]) != expected[k]) ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t t = 0; t < mismatches.size(); ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace tolva::engine
