#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_fixture.h"

namespace tolva::engine {
namespace {

struct Hit {
    std::size_t pos;
    std::u32string keys;  // of the node
    double cost;
};

class TypoHits : public ::testing::Test {
protected:
    const Engine engine = fixture::engine(fixture::read("worked_examples.lexicon"));

    std::vector<TypoHit> hits(std::u32string_view run, std::size_t i = 0) const { return engine.typo_hits(run, i); }

    void expect_hits(std::u32string_view run, const std::vector<Hit>& expected) const {
        const std::vector<TypoHit> got = hits(run);
        ASSERT_EQ(got.size(), expected.size()) << "hits of a run of " << run.size();
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(got[k].pos, expected[k].pos) << k;
            EXPECT_EQ(got[k].node, engine.nodes.find(expected[k].keys)) << k;
            EXPECT_EQ(got[k].cost, expected[k].cost) << k;
            const double best = engine.word_score(engine.nodes.words(got[k].node)[0]);
            EXPECT_EQ(got[k].rank, best - got[k].cost) << k;
        }
    }
};

TEST_F(TypoHits, OneEditPerWord) {
    // j and p of 文 swapped: 中文 by transposition; 中 by inserting the key after 5j
    // (position 2) or the tone after 5j/ (position 3), tied in rank and ordered by position.
    expect_hits(U"5j/pj6", {{6, U"5j/jp6", 6.0}, {2, U"5j/", 7.5}, {3, U"5j/4", 7.5}});
    // o hit instead of its neighbour p.
    bool substituted = false;
    for (const TypoHit& hit : hits(U"5j/jo6")) {
        substituted = substituted || (hit.pos == 6 && hit.node == engine.nodes.find(U"5j/jp6") && hit.cost == 7.0);
    }
    EXPECT_TRUE(substituted);
    // The / of 中 left out: reached by inserting it after 5j.
    bool inserted = false;
    for (const TypoHit& hit : hits(U"5jjp6")) {
        inserted = inserted || (hit.pos == 5 && hit.node == engine.nodes.find(U"5j/jp6") && hit.cost == 7.5);
    }
    EXPECT_TRUE(inserted);
    // A space inside the word is skipped once the walk has left the root; none before it.
    EXPECT_EQ(hits(U"5j/ pj6")[0].pos, 7u);
    EXPECT_EQ(hits(U"5j/ pj6")[0].node, engine.nodes.find(U"5j/jp6"));
    EXPECT_TRUE(hits(U" 5j/pj6").empty());
}

TEST_F(TypoHits, ExactPathsAreNoHits) {
    for (const TypoHit& hit : hits(U"5j/jp66")) {
        EXPECT_FALSE(hit.node == engine.nodes.find(U"5j/jp6") && (hit.pos == 6 || hit.pos == 7))
            << "at " << hit.pos << " cost " << hit.cost;
    }
    // Later starting positions work the same way.
    const std::vector<TypoHit> later = engine.typo_hits(U"xx5j/pj6", 2);
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later[0].pos, 8u);
    EXPECT_EQ(later[0].node, engine.nodes.find(U"5j/jp6"));
}

TEST(TypoHitsRules, NoEditAtTheRoot) {
    const Engine engine = fixture::engine(fixture::lexicon("甲乙\tab\t5\t0\n"));
    EXPECT_TRUE(engine.typo_hits(U"xab", 0).empty());  // a stray first key is not dropped
    EXPECT_TRUE(engine.typo_hits(U"b", 0).empty());    // nor is a missing first key inserted
    EXPECT_EQ(engine.typo_hits(U"ba", 0).size(), 1u);  // but the first two keys may be swapped
    EXPECT_EQ(engine.typo_hits(U"qb", 0).size(), 1u);  // and the first replaced by a neighbour
    EXPECT_TRUE(engine.typo_hits(U"ab!", 2).empty());  // not a key
    // The doubled a is dropped (7.0); inserting b after the first a (7.5) ranks lower.
    const std::vector<TypoHit> doubled = engine.typo_hits(U"aab", 0);
    ASSERT_EQ(doubled.size(), 2u);
    EXPECT_EQ(doubled[0].pos, 3u);
    EXPECT_EQ(doubled[0].cost, 7.0);
    EXPECT_EQ(doubled[1].pos, 1u);
    EXPECT_EQ(doubled[1].cost, 7.5);
}

TEST(TypoHitsRules, AtMostEightRankedHitsFromOneKey) {
    // From a one-key run, hits come only from inserting a second key: depth 2, cost 7.5.
    std::string entries;
    const std::string seconds = "bcdefghijk";
    for (std::size_t k = 0; k < seconds.size(); ++k) {
        entries += "字\ta" + seconds.substr(k, 1) + "\t" + std::to_string(100 + (k % 3)) + "\t0\n";
    }
    const Engine engine = fixture::engine(fixture::lexicon(entries));
    const std::vector<TypoHit> got = engine.typo_hits(U"a", 0);
    ASSERT_EQ(got.size(), 8u);
    for (const TypoHit& hit : got) {
        EXPECT_EQ(hit.pos, 1u);
        EXPECT_EQ(hit.cost, 7.5);
    }
    // freq 102 (keys ad, ag, aj), then 101 (ac, af, ai), then 100 (ab, ae): ties by node index.
    const std::u32string order[] = {U"ad", U"ag", U"aj", U"ac", U"af", U"ai", U"ab", U"ae"};
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(got[k].node, engine.nodes.find(order[k])) << k;
}

TEST(TypoStep, RepairsRunsWhenTyposAreAllowed) {
    const Engine engine = fixture::engine(fixture::read("worked_examples.lexicon"));
    const struct {
        const char* run;
        const char* with_typos;
        const char* without;
    } cases[] = {
        {"5j/pj6", "中文", "中pj6"},
        {"5j/jo6", "中文", "中jo6"},
        {"5j/jjp6", "中文", "中j文"},  // the doubled j is a stray key
        {"5j/jp6", "中文", "中文"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine.search(c.run, true, true), c.with_typos) << c.run;
        EXPECT_EQ(engine.search(c.run, false, true), c.without) << c.run;
    }
}

TEST(TypoStep, HitsLeaveTheRawKeysInPlace) {
    // The swapped word is found either way; whether it beats the keys as typed (5.0
    // each) depends on its score, so the raw keys must still be there.
    EXPECT_EQ(fixture::engine(fixture::lexicon("甲乙\tab\t1\t0\n")).convert("ba"), "ba");
    EXPECT_EQ(fixture::engine(fixture::lexicon("甲乙\tab\t1000000\t0\n")).convert("ba"), "甲乙");
}

TEST(TypoStep, ThreeNonSymbolWordsPerHit) {
    // Under "yy": a symbol word ranked first, then 甲 乙 丙, then 樣, which the pattern
    // after 一模一 would make the best word by far.
    const std::string lexicon = fixture::lexicon(
        "一\tu\t1000000\t0\n模\tm\t1000000\t0\n"
        "ㄅ\tyy\t4000000\t0\n甲\tyy\t3000000\t0\n乙\tyy\t2000000\t0\n丙\tyy\t1000000\t0\n樣\tyy\t10\t0\n",
        "PAT\t一\t樣\t1000000000\n");
    const Engine engine = fixture::engine(lexicon);
    EXPECT_EQ(engine.search("umuyy", false, true), "一模一樣");
    EXPECT_EQ(engine.convert("umuyt"), "一模一甲");  // t next to y: only 甲 乙 丙 are offered
}

}  // namespace
}  // namespace tolva::engine
