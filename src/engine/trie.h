#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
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
};

}  // namespace tolva::engine
