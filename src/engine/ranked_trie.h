#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bulk_allocator.h"
#include "engine/trie.h"

// The trie as TrieBuilder ranks it, before it is written as engine data:
// nodes in the order the lexicon's entries created them, each node's children
// as (key, node) edges in ascending key order, its words ranked best first.
namespace tolva::engine {

struct RankedWord {
    std::int64_t freq = 0;
    std::int64_t boost = 0;
    std::uint32_t text_offset = 0;  // the word's UTF-8 text in the trie's storage: see RankedTrie::text
    std::uint32_t text_size = 0;
    bool is_symbol = false;
};

// Facts about a word that the search reads for every candidate it extends,
// computed once at construction.
struct WordShape {
    double score = 0.0;            // the word score (ln freq - ln TOTAL, and the length and boost terms)
    std::uint32_t first_char = 0;  // the word's characters in RankedTrie::word_chars
    std::uint32_t char_count = 0;
};

class RankedTrie {
public:
    static constexpr NodeIndex root = 0;

    RankedTrie() = default;
    RankedTrie(RankedTrie&&) noexcept = default;
    RankedTrie& operator=(RankedTrie&&) noexcept = default;
    RankedTrie(const RankedTrie&) = delete;
    RankedTrie& operator=(const RankedTrie&) = delete;
    ~RankedTrie() = default;

    // A typed array inside the storage block.
    template <typename T>
    struct Array {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };
    // Node n's children are edges [first_child, next node's first_child) and
    // its words are [first_word, next node's first_word); one extra record
    // closes the last node's ranges.
    struct NodeRecord {
        std::uint32_t first_child = 0;
        std::uint32_t first_word = 0;
        float subtree_best = 0.0F;
    };
    // Where the tables sit in the storage block: node records, edge keys,
    // edge targets, word shapes, word characters, words and the words' UTF-8 texts.
    struct Layout {
        std::uint64_t node_count = 0;
        Array<NodeRecord> nodes;
        Array<char32_t> edge_keys;
        Array<NodeIndex> edge_targets;
        Array<WordShape> shapes;
        Array<char32_t> chars;
        Array<RankedWord> words;
        Array<char> texts;
    };
    const Layout& layout() const { return layout_; }
    std::span<const std::byte> storage() const { return {base_, storage_size_}; }

    std::size_t node_count() const { return layout_.node_count; }
    // The UTF-8 text of one of this trie's words.
    std::string_view text(const RankedWord& word) const {
        return {data(layout_.texts) + word.text_offset, word.text_size};
    }
    // Ranked words of a node, at most 10 after construction.
    std::span<const RankedWord> words(NodeIndex node) const;
    // Every word, node after node.
    std::span<const RankedWord> all_words() const { return {data(layout_.words), layout_.words.size}; }
    // The child reached by `key`, or no_node.
    NodeIndex child(NodeIndex node, char32_t key) const;
    // The keys and child nodes of a node, in the same order (keys ascending).
    std::span<const char32_t> child_keys(NodeIndex node) const;
    std::span<const NodeIndex> child_nodes(NodeIndex node) const;

    // Shapes of a node's words, parallel to words(node).
    std::span<const WordShape> shapes(NodeIndex node) const;
    // At least the word score of the best word of the node and of every node
    // below it; minus infinity where none of them has words.
    float subtree_best(NodeIndex node) const { return data(layout_.nodes)[node].subtree_best; }

    // The shape of the best word of a node that has words.
    const WordShape& first_shape(NodeIndex node) const {
        return data(layout_.shapes)[data(layout_.nodes)[node].first_word];
    }
    // The characters (scalar values) of a word.
    std::span<const char32_t> word_chars(const WordShape& shape) const;

private:
    friend class TrieBuilder;

    template <typename T>
    const T* data(Array<T> array) const {
        return reinterpret_cast<const T*>(base_ + array.offset);
    }
    // Points base_ at the block (a move keeps the block where it is).
    void sync() {
        base_ = storage_.data();
        storage_size_ = storage_.size();
    }

    Layout layout_;
    // The block and where it is.
    std::vector<std::byte, BulkAllocator<std::byte>> storage_;
    const std::byte* base_ = nullptr;
    std::size_t storage_size_ = 0;
};

inline std::span<const RankedWord> RankedTrie::words(NodeIndex node) const {
    if (node >= layout_.node_count) return {};
    const NodeRecord* record = data(layout_.nodes) + node;
    return {data(layout_.words) + record[0].first_word, data(layout_.words) + record[1].first_word};
}

inline std::span<const WordShape> RankedTrie::shapes(NodeIndex node) const {
    if (node >= layout_.node_count) return {};
    const NodeRecord* record = data(layout_.nodes) + node;
    return {data(layout_.shapes) + record[0].first_word, data(layout_.shapes) + record[1].first_word};
}

inline std::span<const char32_t> RankedTrie::word_chars(const WordShape& shape) const {
    return {data(layout_.chars) + shape.first_char, shape.char_count};
}

inline std::span<const char32_t> RankedTrie::child_keys(NodeIndex node) const {
    if (node >= layout_.node_count) return {};
    const NodeRecord* record = data(layout_.nodes) + node;
    return {data(layout_.edge_keys) + record[0].first_child, data(layout_.edge_keys) + record[1].first_child};
}

inline std::span<const NodeIndex> RankedTrie::child_nodes(NodeIndex node) const {
    if (node >= layout_.node_count) return {};
    const NodeRecord* record = data(layout_.nodes) + node;
    return {data(layout_.edge_targets) + record[0].first_child, data(layout_.edge_targets) + record[1].first_child};
}

inline NodeIndex RankedTrie::child(NodeIndex node, char32_t key) const {
    if (node >= layout_.node_count) return no_node;
    const NodeRecord* record = data(layout_.nodes) + node;
    const char32_t* keys = data(layout_.edge_keys);
    const char32_t* first = keys + record[0].first_child;
    const char32_t* last = keys + record[1].first_child;
    // Keys ascend; below the root a node has a handful of children.
    if (last - first <= 8) {
        for (; first != last; ++first) {
            if (*first == key) return data(layout_.edge_targets)[first - keys];
        }
        return no_node;
    }
    while (first < last) {
        const char32_t* middle = first + (last - first) / 2;
        if (*middle < key) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    if (first == keys + record[1].first_child || *first != key) return no_node;
    return data(layout_.edge_targets)[first - keys];
}

}  // namespace tolva::engine
