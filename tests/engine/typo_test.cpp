#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/keys.h"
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
            const double best = engine.nodes.score(engine.nodes.words(got[k].node).first);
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

// The walk as the rules state it, with nothing cut short: every (pos, node)
// reached with one edit goes into the best-cost map, then all are ranked.
std::vector<TypoHit> reference_hits(const Engine& engine, std::u32string_view chars, std::size_t i) {
    struct Frame {
        NodeIndex node;
        std::size_t pos;
        double cost;
        std::size_t depth;
    };
    const Trie& trie = engine.nodes;
    const std::size_t n = chars.size();
    std::map<std::pair<std::size_t, NodeIndex>, double> best;
    std::vector<Frame> stack{{Trie::root, i, 0.0, 0}};
    const auto insert_every_child = [&](const Frame& f) {
        const NodeRange children = trie.children(f.node);
        for (NodeIndex child = children.first; child < children.last; ++child) {
            stack.push_back({child, f.pos, 7.5, f.depth + 1});
        }
    };
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        const bool root = f.node == Trie::root;
        if (f.cost > 0 && !root && f.depth >= 2 && !trie.words(f.node).empty()) {
            const auto [at, added] = best.try_emplace({f.pos, f.node}, f.cost);
            if (!added) at->second = std::min(at->second, f.cost);
        }
        const bool end = f.pos >= n;
        const char32_t b = end ? 0 : chars[f.pos];
        if (!end && b == U' ') {
            if (!root) stack.push_back({f.node, f.pos + 1, f.cost, f.depth});
            continue;
        }
        if (end || !is_key(b)) {
            if (!root && f.cost <= 0) insert_every_child(f);
            continue;
        }
        if (const NodeIndex c = trie.child(f.node, b); c != no_node)
            stack.push_back({c, f.pos + 1, f.cost, f.depth + 1});
        if (f.cost > 0) continue;
        for (const char32_t k : neighbours(b)) {
            if (const NodeIndex c = trie.child(f.node, k); c != no_node)
                stack.push_back({c, f.pos + 1, 7.0, f.depth + 1});
        }
        if (f.pos + 1 < n) {
            const char32_t b2 = chars[f.pos + 1];
            if (b2 != b && is_key(b2)) {
                if (const NodeIndex c1 = trie.child(f.node, b2); c1 != no_node) {
                    if (const NodeIndex c2 = trie.child(c1, b); c2 != no_node) {
                        stack.push_back({c2, f.pos + 2, 6.0, f.depth + 2});
                    }
                }
            }
            if (!root) {
                if (stray_key(chars, f.pos)) stack.push_back({f.node, f.pos + 1, 7.0, f.depth});
                insert_every_child(f);
            }
        } else if (!root) {
            insert_every_child(f);
        }
    }
    std::vector<TypoHit> hits;
    hits.reserve(best.size());
    for (const auto& [where, cost] : best) {
        hits.push_back({where.first, where.second, cost, trie.score(trie.words(where.second).first) - cost});
    }
    // Nodes rank in the order the lexicon created them.
    std::sort(hits.begin(), hits.end(), [&trie](const TypoHit& a, const TypoHit& b) {
        if (a.rank != b.rank) return a.rank > b.rank;
        if (a.pos != b.pos) return a.pos < b.pos;
        return trie.creation_order(a.node) < trie.creation_order(b.node);
    });
    if (hits.size() > max_typo_hits) hits.resize(max_typo_hits);
    return hits;
}

TEST(TypoHitsRules, SameHitsAsTheFullWalk) {
    // Random lexicons over a few neighbouring keys give many hits per run, with
    // ties in frequency, deep words below rare ones and words on every level.
    const std::u32string keys = U"qwasz12";
    std::mt19937 random(20261216);
    for (int round = 0; round < 20; ++round) {
        std::string entries;
        for (int row = 0; row < 300; ++row) {
            std::string key;
            const std::size_t length = 1 + random() % 6;
            for (std::size_t k = 0; k < length; ++k) key += static_cast<char>(keys[random() % keys.size()]);
            const int freq =
                round % 2 == 0 ? 1 + static_cast<int>(random() % 5) : 1 + static_cast<int>(random() % 100000);
            entries += std::string(row % 3 == 0 ? "甲乙" : "丙") + "\t" + key + "\t" + std::to_string(freq) + "\t" +
                       std::to_string(random() % 3) + "\n";
        }
        const Engine engine = fixture::engine(fixture::lexicon(entries));
        for (int run_index = 0; run_index < 40; ++run_index) {
            std::u32string run;
            const std::size_t length = 1 + random() % 9;
            for (std::size_t k = 0; k < length; ++k) run += random() % 8 == 0 ? U' ' : keys[random() % keys.size()];
            for (std::size_t i = 0; i < run.size(); ++i) {
                const std::vector<TypoHit> want = reference_hits(engine, run, i);
                const std::vector<TypoHit> got = engine.typo_hits(run, i);
                ASSERT_EQ(got.size(), want.size()) << "round " << round << " run " << run.size() << " from " << i;
                for (std::size_t k = 0; k < want.size(); ++k) {
                    EXPECT_EQ(got[k].pos, want[k].pos);
                    EXPECT_EQ(got[k].node, want[k].node);
                    EXPECT_EQ(got[k].cost, want[k].cost);
                    EXPECT_EQ(got[k].rank, want[k].rank);
                }
            }
        }
    }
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
