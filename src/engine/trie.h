#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bulk_allocator.h"

// The lexicon's key trie: a node's path from the root spells a key string and
// its words are the entries with exactly that key string, best first.
namespace tolva::engine {

struct Word {
    std::string_view text;  // UTF-8, held by the trie
    std::int64_t freq = 0;
    std::int64_t boost = 0;
    bool is_symbol = false;
};

// Facts about a word that the search reads for every candidate it extends,
// computed once at construction.
struct WordShape {
    double score = 0.0;            // the word score (ln freq - ln TOTAL, and the length and boost terms)
    std::uint32_t first_char = 0;  // the word's characters in Trie::word_chars
    std::uint32_t char_count = 0;
};

using NodeIndex = std::uint32_t;
inline constexpr NodeIndex no_node = std::numeric_limits<NodeIndex>::max();

class Trie {
public:
    static constexpr NodeIndex root = 0;

    // Words point into the trie's own storage: it moves with the trie, and a
    // copy points its words into its own.
    Trie() = default;
    Trie(Trie&&) noexcept = default;
    Trie& operator=(Trie&&) noexcept = default;
    Trie(const Trie& other);
    Trie& operator=(const Trie& other);
    ~Trie() = default;

    std::size_t node_count() const { return node_count_; }
    // Ranked words of a node, at most 10 after construction.
    std::span<const Word> words(NodeIndex node) const;
    // The child reached by `key`, or no_node.
    NodeIndex child(NodeIndex node, char32_t key) const;
    // The keys and child nodes of a node, in the same order (keys ascending).
    std::span<const char32_t> child_keys(NodeIndex node) const;
    std::span<const NodeIndex> child_nodes(NodeIndex node) const;

    // The node spelled by `keys` from the root, or no_node.
    NodeIndex find(std::u32string_view keys) const;

    // Shapes of a node's words, parallel to words(node).
    std::span<const WordShape> shapes(NodeIndex node) const;
    // At least the word score of the best word of the node and of every node
    // below it; minus infinity where none of them has words.
    float subtree_best(NodeIndex node) const { return data(nodes_)[node].subtree_best; }

    // The shape of the best word of a node that has words.
    const WordShape& first_shape(NodeIndex node) const { return data(shapes_)[data(nodes_)[node].first_word]; }
    // The characters (scalar values) of a word.
    std::span<const char32_t> word_chars(const WordShape& shape) const;

private:
    friend class TrieBuilder;

    // Node n's children are edges [first_child, next node's first_child) and
    // its words are [first_word, next node's first_word); one extra record
    // closes the last node's ranges.
    struct NodeRecord {
        std::uint32_t first_child = 0;
        std::uint32_t first_word = 0;
        float subtree_best = 0.0F;
    };
    // A typed array inside `storage_`.
    template <typename T>
    struct Array {
        std::size_t offset = 0;
        std::size_t size = 0;
    };

    template <typename T>
    const T* data(Array<T> array) const {
        return reinterpret_cast<const T*>(storage_.data() + array.offset);
    }

    std::size_t node_count_ = 0;
    // The fixed-size tables share one block: node records, edge keys, edge
    // targets, word shapes, word characters and the words' UTF-8 texts.
    std::vector<std::byte, BulkAllocator<std::byte>> storage_;
    Array<NodeRecord> nodes_;
    Array<char32_t> edge_keys_;
    Array<NodeIndex> edge_targets_;
    Array<WordShape> shapes_;
    Array<char32_t> chars_;
    Array<char> texts_;
    std::vector<Word, BulkAllocator<Word>> words_;
};

inline std::span<const Word> Trie::words(NodeIndex node) const {
    if (node >= node_count_) return {};
    const NodeRecord* record = data(nodes_) + node;
    return {words_.data() + record[0].first_word, words_.data() + record[1].first_word};
}

inline std::span<const WordShape> Trie::shapes(NodeIndex node) const {
    if (node >= node_count_) return {};
    const NodeRecord* record = data(nodes_) + node;
    return {data(shapes_) + record[0].first_word, data(shapes_) + record[1].first_word};
}

inline std::span<const char32_t> Trie::word_chars(const WordShape& shape) const {
    return {data(chars_) + shape.first_char, shape.char_count};
}

inline std::span<const char32_t> Trie::child_keys(NodeIndex node) const {
    if (node >= node_count_) return {};
    const NodeRecord* record = data(nodes_) + node;
    return {data(edge_keys_) + record[0].first_child, data(edge_keys_) + record[1].first_child};
}

inline std::span<const NodeIndex> Trie::child_nodes(NodeIndex node) const {
    if (node >= node_count_) return {};
    const NodeRecord* record = data(nodes_) + node;
    return {data(edge_targets_) + record[0].first_child, data(edge_targets_) + record[1].first_child};
}

inline NodeIndex Trie::child(NodeIndex node, char32_t key) const {
    if (node >= node_count_) return no_node;
    const NodeRecord* record = data(nodes_) + node;
    const char32_t* keys = data(edge_keys_);
    const char32_t* first = keys + record[0].first_child;
    const char32_t* last = keys + record[1].first_child;
    // Keys ascend; below the root a node has a handful of children.
    if (last - first <= 8) {
        for (; first != last; ++first) {
            if (*first == key) return data(edge_targets_)[first - keys];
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
    return data(edge_targets_)[first - keys];
}

}  // namespace tolva::engine
