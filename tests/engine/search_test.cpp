#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_fixture.h"

namespace tolva::engine {
namespace {

class WorkedExamples : public ::testing::Test {
protected:
    const Engine engine = fixture::engine(fixture::read("worked_examples.lexicon"));
};

TEST_F(WorkedExamples, WordScoresMatchTheQuotedFigures) {
    const auto score = [&](std::string_view keys) { return engine.word_score(engine.nodes.words(engine.nodes.find(
                                                        std::u32string(keys.begin(), keys.end())))[0]); };
    EXPECT_NEAR(score("5j/jp6"), -6.88, 0.005);  // 中文
    EXPECT_NEAR(score("5j/"), -5.81, 0.005);     // 中
    EXPECT_NEAR(score("jp6"), -6.65, 0.01);      // 文
}

TEST_F(WorkedExamples, ConvertsExactRuns) {
    const struct {
        const char* keys;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"5j/jp6", "中文"},
        {"5j/ jp6", "中文"},
        {"5J/JP6", "中文"},
        {"  5j/jp6  ", "中文"},
        {"5j/!", "中!"},
        {"su3cl3", "你好"},
        {"uai6uu;4", "一模一樣"},
        {"123cl4", "123號"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine.search(c.keys, false, true), c.expected) << c.keys;
}

TEST_F(WorkedExamples, SymbolWordsOnlyWhenAllowed) {
    EXPECT_EQ(engine.search("1", false, false), "1");
    EXPECT_EQ(engine.search("1", false, true), "ㄅ");
}

TEST_F(WorkedExamples, TyposAreRepairedWhenAllowed) {
    EXPECT_EQ(engine.convert("5j/pj6"), "中文");
    EXPECT_EQ(engine.search("5j/pj6", false, true), "中pj6");
}

}  // namespace
}  // namespace tolva::engine
