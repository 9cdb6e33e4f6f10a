#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <utility>

#include "engine/engine.h"

// Helpers for tests that compare engines built in different ways.
namespace tolva::engine::fixture {

// An image copied to a 64-byte boundary, as the linker places the real one.
class AlignedImage {
public:
    explicit AlignedImage(std::string_view bytes, std::size_t shift = 0)
        : block_(new (std::align_val_t{64}) std::byte[bytes.size() + shift + 1]), size_(bytes.size()), shift_(shift) {
        if (!bytes.empty()) std::memcpy(block_.get() + shift, bytes.data(), bytes.size());
    }
    std::span<const std::byte> span() const { return {block_.get() + shift_, size_}; }

private:
    struct Free {
        void operator()(std::byte* block) const { ::operator delete[](block, std::align_val_t{64}); }
    };
    std::unique_ptr<std::byte[], Free> block_;
    std::size_t size_;
    std::size_t shift_;
};

// The same engine: parameters, tables, and every node's children and words.
inline void expect_same_engine(const Engine& a, const Engine& b) {
    EXPECT_EQ(a.beta, b.beta);
    EXPECT_EQ(a.pattern, b.pattern);
    EXPECT_EQ(a.beam, b.beam);
    EXPECT_EQ(a.log_total, b.log_total);
    EXPECT_EQ(a.max_word_len, b.max_word_len);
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
    ASSERT_EQ(a.nodes.node_count(), b.nodes.node_count());
    std::size_t differing = 0;
    for (NodeIndex n = 0; n < a.nodes.node_count(); ++n) {
        const auto keys_a = a.nodes.child_keys(n);
        const auto keys_b = b.nodes.child_keys(n);
        const auto nodes_a = a.nodes.child_nodes(n);
        const auto nodes_b = b.nodes.child_nodes(n);
        bool same = std::equal(keys_a.begin(), keys_a.end(), keys_b.begin(), keys_b.end()) &&
                    std::equal(nodes_a.begin(), nodes_a.end(), nodes_b.begin(), nodes_b.end()) &&
                    a.nodes.subtree_best(n) == b.nodes.subtree_best(n);
        const auto words_a = a.nodes.words(n);
        const auto words_b = b.nodes.words(n);
        const auto shapes_a = a.nodes.shapes(n);
        const auto shapes_b = b.nodes.shapes(n);
        same = same && words_a.size() == words_b.size();
        for (std::size_t k = 0; same && k < words_a.size(); ++k) {
            const auto chars_a = a.nodes.word_chars(shapes_a[k]);
            const auto chars_b = b.nodes.word_chars(shapes_b[k]);
            same = a.nodes.text(words_a[k]) == b.nodes.text(words_b[k]) && words_a[k].freq == words_b[k].freq &&
                   words_a[k].boost == words_b[k].boost && words_a[k].is_symbol == words_b[k].is_symbol &&
                   shapes_a[k].score == shapes_b[k].score &&
                   std::equal(chars_a.begin(), chars_a.end(), chars_b.begin(), chars_b.end());
        }
        if (!same) ++differing;
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace tolva::engine::fixture
