#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The lexicon's key trie: a node's path from the root spells a key string and
// its words are the entries with exactly that key string, best first.
namespace tolva::engine {

struct Word {
    std::string text;
    std::int64_t freq = 0;
    std::int64_t boost = 0;
    bool is_symbol = false;
};

// Facts about a word that the search reads for every candidate it extends,
// computed once at construction.
struct WordShape {
    double log_freq = 0.0;         // ln(freq)
    double log_boost = 0.0;        // ln(boost + 1) when boost > 0, else 0
    std::uint32_t first_char = 0;  // the word's characters in Trie::word_chars
    std::uint32_t char_count = 0;
};

using NodeIndex = std::uint32_t;
inline constexpr NodeIndex no_node = std::numeric_limits<NodeIndex>::max();

class Trie {
public:
    static constexpr NodeIndex root = 0;

    std::size_t node_count() const;
    // Ranked words of a node, at most 10 after construction.
    std::span<const Word> words(NodeIndex node) const;
    // The child reached by `key`, or no_node.
    NodeIndex child(NodeIndex node, char32_t key) const;
    // The keys and child nodes of a node, in the same order.
    std::span<const char32_t> child_keys(NodeIndex node) const;
    std::span<const NodeIndex> child_nodes(NodeIndex node) const;

    // The node spelled by `keys` from the root, or no_node.
    NodeIndex find(std::u32string_view keys) const;

    // Shapes of a node's words, parallel to words(node).
    std::span<const WordShape> shapes(NodeIndex node) const;
    // The characters (scalar values) of a word.
    std::span<const char32_t> word_chars(const WordShape& shape) const;

private:
    friend class TrieBuilder;
    struct NodeRecord {
        std::uint32_t first_child = 0;
        std::uint32_t child_count = 0;
        std::uint32_t first_word = 0;
        std::uint32_t word_count = 0;
    };
    std::vector<NodeRecord> nodes_;
    std::vector<char32_t> edge_keys_;
    std::vector<NodeIndex> edge_targets_;
    std::vector<Word> words_;
    std::vector<WordShape> shapes_;  // parallel to words_
    std::vector<char32_t> chars_;
};

}  // namespace tolva::engine
