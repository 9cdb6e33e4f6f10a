#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/trie.h"

// Builds a Trie: nodes are created in the order key strings are added, so
// node indices follow the lexicon's entry order; finish() ranks and cuts
// every node's words and lays the trie out in compact arrays.
namespace tolva::engine {

// Words kept per node after ranking.
inline constexpr std::size_t words_per_node = 10;

class TrieBuilder {
public:
    explicit TrieBuilder(std::size_t expected_entries = 0);

    // The node spelled by `keys` (UTF-8), created with its missing ancestors.
    NodeIndex add_path(std::string_view keys);
    // Attaches a word to a node. `text` must stay valid until finish().
    void add_word(NodeIndex node, std::string_view text, std::int64_t freq, std::int64_t boost, bool is_symbol);

    // prune: every node's words by freq descending, then text in byte order,
    // ties in insertion order; the first 10 kept.
    Trie finish();

private:
    static constexpr std::uint32_t none = UINT32_MAX;
    static constexpr std::size_t dense_depth = 2;  // nodes above this depth get a direct ASCII table

    struct BuildNode {
        std::uint32_t first_child = none;
        std::uint32_t next_sibling = none;
        char32_t key = 0;
        std::uint32_t dense = none;  // index into dense_ when the node has a direct table
    };
    struct PendingWord {
        std::string_view text;
        std::int64_t freq;
        std::int64_t boost;
        NodeIndex node;
        bool is_symbol;
    };
    using DenseTable = std::array<std::uint32_t, 128>;

    NodeIndex step(NodeIndex node, char32_t key, std::size_t depth);

    std::vector<BuildNode> nodes_;
    std::vector<DenseTable> dense_;
    std::vector<PendingWord> pending_;
};

}  // namespace tolva::engine
