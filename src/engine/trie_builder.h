#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/bulk_allocator.h"
#include "engine/ranked_trie.h"

// Builds a Trie: nodes are created in the order key strings are added, so
// node indices follow the lexicon's entry order; finish() ranks and cuts
// every node's words and lays the trie out in compact arrays.
namespace tolva::engine {

// Words kept per node after ranking.
inline constexpr std::size_t words_per_node = 10;

// What the builder records about a word's text.
struct WordFacts {
    std::uint32_t chars = 0;  // scalar values
    bool is_symbol = false;   // holds a Bopomofo letter or tone mark
};

WordFacts word_facts(std::string_view text);

class TrieBuilder {
public:
    explicit TrieBuilder(std::size_t expected_entries = 0);

    // The node spelled by `keys` (UTF-8), created with its missing ancestors.
    // `keys` must stay valid until the next call.
    NodeIndex add_path(std::string_view keys);
    // Attaches a word to a node. `text` must stay valid until finish().
    void add_word(NodeIndex node, std::string_view text, std::int64_t freq, std::int64_t boost);

    // prune: every node's words by freq descending, then text in byte order,
    // ties in insertion order; the first 10 kept. The word scores kept in the
    // shapes and the subtree bounds use `log_total` and `beta`.
    RankedTrie finish(double log_total, double beta);

private:
    static constexpr std::uint32_t none = UINT32_MAX;
    // A node with this many children gets a direct table for the 41 keys.
    static constexpr std::uint32_t dense_after = 6;
    static constexpr std::size_t key_count = 41;

    struct BuildNode {
        std::uint32_t first_child = none;
        std::uint32_t next_sibling = none;
        char32_t key = 0;
        std::uint32_t child_count = 0;
        std::uint32_t dense = none;  // index into dense_ when the node has a direct table
        std::uint32_t parent = none;
    };
    struct PendingWord {
        std::string_view text;
        std::int64_t freq;
        std::int64_t boost;
        WordFacts facts;
        NodeIndex node;
    };
    using DenseTable = std::array<std::uint32_t, key_count>;

    NodeIndex step(NodeIndex node, char32_t key);

    std::vector<BuildNode, BulkAllocator<BuildNode>> nodes_;
    std::vector<DenseTable, BulkAllocator<DenseTable>> dense_;
    std::vector<PendingWord, BulkAllocator<PendingWord>> pending_;
    // The previous key string and the nodes along it: a lexicon sorted by
    // word repeats key prefixes from one row to the next.
    std::string_view last_keys_;
    std::vector<NodeIndex> last_path_{RankedTrie::root};
};

}  // namespace tolva::engine
