/*
 * Compares two engines field by field and then walks their tries in step, reporting differences as
 * test failures. Nodes are matched by index, so tries with equal content but different numbering
 * count as different. Nearly all checks are non-fatal, so one run shows every field that differs.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "engine/engine.h"

// Helpers for tests that compare engines built in different ways.
namespace tolva::engine::fixture {

// The same engine: parameters, tables, and every node's children and words.
inline void expect_same_engine(const Engine& a, const Engine& b) {
    EXPECT_EQ(a.beta, b.beta);
    EXPECT_EQ(a.pattern, b.pattern);
    EXPECT_EQ(a.beam, b.beam);
    EXPECT_EQ(a.log_total, b.log_total);
    EXPECT_EQ(a.max_word_len, b.max_word_len);
    // The large tables are compared inside EXPECT_TRUE, because EXPECT_EQ would print both whole
    // tables on a mismatch.
    EXPECT_TRUE(a.syllable_keys == b.syllable_keys);
    EXPECT_TRUE(a.patterns.weights() == b.patterns.weights());
    EXPECT_TRUE(a.english == b.english);
    EXPECT_TRUE(a.word_totals == b.word_totals);
    EXPECT_EQ(a.detector.order, b.detector.order);
    EXPECT_EQ(a.detector.backoff, b.detector.backoff);
    EXPECT_EQ(a.detector.bias, b.detector.bias);
    for (const auto& [x, y] : {std::pair(&a.detector.z, &b.detector.z), std::pair(&a.detector.e, &b.detector.e)}) {
        EXPECT_EQ(x->uni_total, y->uni_total);
        EXPECT_TRUE(x->grams == y->grams);
        EXPECT_TRUE(x->contexts == y->contexts);
    }
    const Trie& s = a.nodes;
    const Trie& t = b.nodes;
    // Fatal, because the loop below uses the count of s to index t as well.
    ASSERT_EQ(s.node_count(), t.node_count());
    std::size_t differing = 0;
    for (NodeIndex n = 0; n < s.node_count(); ++n) {
        const NodeRange cs = s.children(n);
        const NodeRange ct = t.children(n);
        const WordRange ws = s.words(n);
        const WordRange wt = t.words(n);
        // Word ranges need equal sizes, not equal starts; the size check also keeps the word loop
        // inside wt.
        bool same = cs.first == ct.first && cs.last == ct.last && ws.size() == wt.size() &&
                    s.subtree_best(n) == t.subtree_best(n) && s.creation_order(n) == t.creation_order(n) &&
                    (n == Trie::root || s.key_of(n) == t.key_of(n));
        for (std::size_t k = 0; same && k < ws.size(); ++k) {
            const auto u = static_cast<WordIndex>(ws.first + k);
            const auto v = static_cast<WordIndex>(wt.first + k);
            same = s.text(u) == t.text(v) && s.score(u) == t.score(v) && s.is_symbol(u) == t.is_symbol(v);
        }
        // Counting gives one failure line instead of one per node.
        if (!same) ++differing;
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace tolva::engine::fixture
