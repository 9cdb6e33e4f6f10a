#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/data_format.h"
#include "engine/key_table.h"

// The lexicon's key trie, read in place from engine data: a node's path from
// the root spells a key string and its words are the entries with exactly
// that key string, best first.
//
// Nodes are stored breadth first, so a node's children are consecutive nodes
// (in ascending key order) and so are its words. Per node: the label of the
// edge into it (a byte, an index into the trie's alphabet of key characters,
// in an array of their own for scanning siblings), and in one record where
// its children and its words begin (16 bits each, added to a 32-bit base per
// block of 256 nodes) and a bound on the word scores below it. Per word, in
// one record: its score, where its text's bytes are in the engine's text
// table (text_ref, with the symbol flag in the low bit) and, at a node's
// first word, the index the lexicon's order of entries gave the node
// (creation_order), which ranks typo hits of equal score. A walk reads one
// record per node and one per word.
namespace tolva::engine {

using NodeIndex = std::uint32_t;
using WordIndex = std::uint32_t;
inline constexpr NodeIndex no_node = std::numeric_limits<NodeIndex>::max();

struct NodeRange {
    NodeIndex first = 0;
    NodeIndex last = 0;
    std::size_t size() const { return last - first; }
    bool empty() const { return first == last; }
};

struct WordRange {
    WordIndex first = 0;
    WordIndex last = 0;
    std::size_t size() const { return last - first; }
    bool empty() const { return first == last; }
};

class Trie {
public:
    static constexpr NodeIndex root = 0;

    // Block-relative starts of a node's children and words, and the bound on
    // the word scores below it (see subtree_best).
    struct Node {
        std::uint16_t child = 0;
        std::uint16_t word = 0;
        std::int16_t bound = 0;
    };
    struct Word {
        double score = 0.0;
        std::uint32_t ref = 0;       // text_ref(...) | symbol flag
        std::uint32_t creation = 0;  // at a node's first word: the node's creation order
    };
    struct Base {
        std::uint32_t child = 0;
        std::uint32_t word = 0;
    };
    static constexpr unsigned block_bits = 8;

    // A word's text as its record holds it: where its bytes begin in the text
    // table's key bytes and how many there are, so that reading it takes no
    // lookup in the table's key places; a text of long_text bytes or more is
    // found by its index in the table instead. Zero when it does not fit.
    static constexpr std::uint32_t long_text = 0x7F;
    static constexpr std::uint32_t text_ref(std::uint32_t begin, std::uint32_t size, std::uint32_t index) {
        constexpr std::uint32_t field_limit = std::uint32_t{1} << 24;
        const std::uint32_t field = size < long_text ? begin : index;
        if (field >= field_limit) return 0;
        return field << 8 | std::min(size, long_text) << 1;
    }

    Trie() = default;
    // A trie over `section` whose word texts are in `texts`, or the reason it
    // cannot be read.
    static std::optional<Trie> open(std::span<const std::byte> section, const KeyTable& texts, DataKeeper keeper,
                                    std::string& error);

    std::size_t node_count() const { return labels_.size(); }
    std::size_t word_count() const { return words_.size(); }

    // The child reached by `key`, or no_node.
    NodeIndex child(NodeIndex node, char32_t key) const;
    NodeRange children(NodeIndex node) const;
    // The key of the edge into a node other than the root.
    char32_t key_of(NodeIndex node) const;
    // The node spelled by `keys` from the root, or no_node.
    NodeIndex find(std::u32string_view keys) const;

    // Ranked words of a node, at most 10.
    WordRange words(NodeIndex node) const;
    double score(WordIndex word) const { return words_[word].score; }
    bool is_symbol(WordIndex word) const { return (words_[word].ref & 1) != 0; }
    // The word's UTF-8 text.
    std::string_view text(WordIndex word) const {
        const std::uint32_t ref = words_[word].ref;
        const std::uint32_t size = ref >> 1 & long_text;
        return size == long_text ? texts_.key(ref >> 8) : texts_.bytes(ref >> 8, size);
    }

    // At least the word score of the best word of the node and of every node
    // below it; minus infinity where none of them has words.
    double subtree_best(NodeIndex node) const;
    // The node's index in the order the lexicon's entries created the nodes
    // (nodes with words only).
    std::uint32_t creation_order(NodeIndex node) const;

private:
    std::uint32_t child_start(NodeIndex node) const { return bases_[node >> block_bits].child + nodes_[node].child; }
    std::uint32_t word_start(NodeIndex node) const { return bases_[node >> block_bits].word + nodes_[node].word; }
    // The node of `label` among the nodes of `range`, or no_node.
    NodeIndex find_label(NodeRange range, std::uint32_t label) const;
    // The label of `key`, or no_label when no edge carries it.
    std::uint32_t label_of(char32_t key) const;
    static constexpr std::uint32_t no_label = 0x100;

    std::span<const char32_t> alphabet_;
    std::span<const std::uint8_t> labels_;
    std::span<const Node> nodes_;  // one more than the nodes: the last one ends the ranges
    std::span<const Base> bases_;
    std::span<const Word> words_;
    KeyTable texts_;
    std::array<std::uint16_t, 128> ascii_labels_{};
    // The root's child by label (no_node where it has none): the root has a
    // child for nearly every key, and every search and typo walk starts there.
    static constexpr std::array<NodeIndex, 256> no_children() {
        std::array<NodeIndex, 256> children{};
        children.fill(no_node);
        return children;
    }
    std::array<NodeIndex, 256> root_children_ = no_children();
    DataKeeper keeper_;
};

inline NodeRange Trie::children(NodeIndex node) const {
    if (node >= labels_.size()) return {};
    const std::uint32_t first = child_start(node);
    const std::uint32_t last = child_start(node + 1);
    if (first > last || last > labels_.size()) return {};
    return {first, last};
}

inline WordRange Trie::words(NodeIndex node) const {
    if (node >= labels_.size()) return {};
    const std::uint32_t first = word_start(node);
    const std::uint32_t last = word_start(node + 1);
    if (first > last || last > words_.size()) return {};
    return {first, last};
}

inline std::uint32_t Trie::label_of(char32_t key) const {
    if (key < 128) return ascii_labels_[key];
    std::size_t first = 0;
    std::size_t last = alphabet_.size();
    while (first < last) {
        const std::size_t middle = first + (last - first) / 2;
        if (alphabet_[middle] < key) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    return first < alphabet_.size() && alphabet_[first] == key ? static_cast<std::uint32_t>(first) : no_label;
}

inline NodeIndex Trie::child(NodeIndex node, char32_t key) const {
    const std::uint32_t label = label_of(key);
    if (label == no_label) return no_node;
    if (node == root) return root_children_[label];
    return find_label(children(node), label);
}

// Siblings have distinct labels, so the first equal byte is the child. Eight
// labels are compared at a time, without a branch per label: a byte of
// `labels ^ (label in every byte)` is zero where they are equal.
inline NodeIndex Trie::find_label(NodeRange range, std::uint32_t label) const {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::uint64_t pattern = ones * label;
    for (NodeIndex at = range.first; at < range.last; at += 8) {
        const std::size_t count = std::min<std::size_t>(8, range.last - at);
        if (std::endian::native != std::endian::little || labels_.size() - at < 8) {
            for (NodeIndex c = at; c < at + count; ++c) {
                if (labels_[c] == label) return c;
            }
            continue;
        }
        std::uint64_t word = 0;
        std::memcpy(&word, labels_.data() + at, sizeof word);
        const std::uint64_t x = word ^ pattern;
        // The lowest flagged byte is the lowest zero byte (a borrow can only
        // flag bytes above a zero byte); bytes past the range are dropped.
        std::uint64_t found = (x - ones) & ~x & highs;
        if (count < 8) found &= (std::uint64_t{1} << (8 * count)) - 1;
        if (found != 0) return at + static_cast<NodeIndex>(std::countr_zero(found) / 8);
    }
    return no_node;
}

inline char32_t Trie::key_of(NodeIndex node) const {
    if (node == root || node >= labels_.size() || labels_[node] >= alphabet_.size()) return 0;
    return alphabet_[labels_[node]];
}

inline double Trie::subtree_best(NodeIndex node) const {
    const std::int16_t q = nodes_[node].bound;
    if (q == std::numeric_limits<std::int16_t>::min()) return -std::numeric_limits<double>::infinity();
    if (q == std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<double>::infinity();
    return static_cast<double>(q) / 64.0;
}

}  // namespace tolva::engine
