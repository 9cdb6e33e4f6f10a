/*
 * Grows a trie from key strings, then flattens it with its ranked words into one contiguous block
 * of storage. While the lexicon is read, add_path() finds or creates nodes through step(),
 * resuming from the previous key's path, and add_word() only queues each word under its node.
 * finish() groups the queue by node, ranks and counts on two threads, turns the counts into
 * offsets and fills the arrays on two threads again. Its last pass relies on step() giving
 * children higher indices than their parents. finish() empties the builder, root included, so no
 * path can be added afterwards.
 */
#include "engine/trie_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/keys.h"
#include "engine/parallel.h"
#include "engine/scalar_scan.h"
#include "engine/unicode.h"
#include "engine/word_score.h"

namespace tolva::engine {
namespace {

template <typename T>
using BulkVector = std::vector<T, BulkAllocator<T>>;

// Rounds an offset up to a multiple of 8, so that the array placed there suits 8-byte fields: 13
// becomes 20, then 16 once the low three bits are cleared, while 16 stays 16.
constexpr std::size_t aligned(std::size_t offset) { return (offset + 7) & ~std::size_t{7}; }

// The nearest float not below `value`.
float float_at_least(double value) {
    // The cast picks the nearest float, which can lie below: 0.7 becomes about 0.69999999, and one
    // step up gives about 0.70000005. A bound rounded down could rule out a word that reaches it.
    // NaN fails the comparison, so it is tested for and handed back.
    const auto rounded = static_cast<float>(value);
    if (static_cast<double>(rounded) >= value || std::isnan(value)) return rounded;
    return std::nextafter(rounded, std::numeric_limits<float>::infinity());
}

}  // namespace

WordFacts word_facts(std::string_view text) {
    WordFacts facts;
    for_each_scalar(text, [&](char32_t c) {
        ++facts.chars;
        facts.is_symbol = facts.is_symbol || unicode::is_bopomofo_mark(c);
    });
    return facts;
}

TrieBuilder::TrieBuilder(std::size_t expected_entries) {
    // The shipped lexicon has about 2.5 nodes per entry.
    nodes_.reserve(expected_entries * 3 + 16);
    pending_.reserve(expected_entries);
    // The root takes index 0 and is the one node without a parent, so the loops over children in
    // finish() stop short of it.
    nodes_.push_back(BuildNode{});
}

// Returns the child of `node` under `key`, creating it if absent. A node with a direct table
// answers for its table keys from there; other characters, and nodes with few children, go through
// the sibling list, which holds every child either way.
NodeIndex TrieBuilder::step(NodeIndex node, char32_t key) {
    // Position of a key in the direct tables, or none for any other character.
    static constexpr auto key_slots = [] {
        std::array<std::uint32_t, 128> slots{};
        slots.fill(none);
        std::uint32_t next = 0;
        for (char32_t c = 0; c < 128; ++c) {
            // Slots are handed out in character order. They index a DenseTable, so is_key() may
            // accept at most key_count characters below 128.
            if (is_key(c)) slots[c] = next++;
        }
        return slots;
    }();
    const std::uint32_t slot = key < 128 ? key_slots[key] : none;
    if (nodes_[node].dense != none && slot != none) {
        const std::uint32_t child = dense_[nodes_[node].dense][slot];
        if (child != none) return child;
    } else {
        for (std::uint32_t child = nodes_[node].first_child; child != none; child = nodes_[child].next_sibling) {
            if (nodes_[child].key == key) return child;
        }
    }

    const auto created = static_cast<NodeIndex>(nodes_.size());
    BuildNode fresh;
    fresh.next_sibling = nodes_[node].first_child;
    fresh.key = key;
    fresh.parent = node;
    nodes_.push_back(fresh);
    // Taken only after push_back(), which may move the nodes and leave an earlier reference
    // dangling.
    BuildNode& parent = nodes_[node];
    parent.first_child = created;
    ++parent.child_count;
    if (parent.dense != none) {
        if (slot != none) dense_[parent.dense][slot] = created;
    } else if (parent.child_count >= dense_after) {
        parent.dense = static_cast<std::uint32_t>(dense_.size());
        DenseTable& table = dense_.emplace_back();
        table.fill(none);
        for (std::uint32_t child = parent.first_child; child != none; child = nodes_[child].next_sibling) {
            const char32_t k = nodes_[child].key;
            if (k < 128 && key_slots[k] != none) table[key_slots[k]] = child;
        }
    }
    return created;
}

NodeIndex TrieBuilder::add_path(std::string_view keys) {
    // Reuse the walk of the previous key as far as both agree in ASCII.
    std::size_t shared = 0;
    // Up to the first non-ASCII byte, one byte is one key, so last_path_[k] is the node after k
    // bytes. The path grows by one per character, not per byte, hence the third limit. After
    // "abc", "abd" shares 2 bytes: the path is cut to 3 nodes and one step is taken from the node
    // of "ab".
    const std::size_t limit = std::min({keys.size(), last_keys_.size(), last_path_.size() - 1});
    while (shared < limit && keys[shared] == last_keys_[shared] && static_cast<unsigned char>(keys[shared]) < 0x80) {
        ++shared;
    }
    last_path_.resize(shared + 1);
    NodeIndex node = last_path_.back();
    for_each_scalar(keys.substr(shared), [&](char32_t key) {
        node = step(node, key);
        last_path_.push_back(node);
    });
    last_keys_ = keys;
    return node;
}

void TrieBuilder::add_word(NodeIndex node, std::string_view text, std::int64_t freq, std::int64_t boost) {
    // Only the view is stored; the text is copied in finish(). Equal words are not merged, and
    // `node` must come from add_path(), since finish() uses it as an index unchecked.
    pending_.push_back(PendingWord{text, freq, boost, word_facts(text), node});
}

RankedTrie TrieBuilder::finish(double log_total, double beta) {
    const std::size_t node_count = nodes_.size();

    // Group the words by node, keeping insertion order within a node.
    BulkVector<std::uint32_t> start(node_count + 1, 0);
    // A counting sort: counts are stored one place on, so the running sums leave node n's words at
    // start[n] up to start[n + 1]. Words on nodes 0, 2 and 2 of three give 0, 1, 1, 3, and node 1
    // is empty.
    for (const PendingWord& word : pending_) ++start[word.node + 1];
    for (std::size_t n = 0; n < node_count; ++n) start[n + 1] += start[n];
    BulkVector<std::uint32_t> order(pending_.size());
    {
        BulkVector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (std::uint32_t w = 0; w < pending_.size(); ++w) order[next[pending_[w].node]++] = w;
    }

    // Every node is ranked and laid out independently of the others, so the
    // nodes are split in two ranges of about as many words each, and each
    // range is done on a thread of its own: first ranked and counted, then,
    // once the counts give each range its place in the arrays, laid out.
    // (Each range sits on a cache line of its own: the threads write them.)
    struct alignas(64) Range {
        std::size_t first_node = 0;
        std::size_t end_node = 0;
        // The sizes of the range's share of the arrays, later where that share begins.
        std::size_t words = 0;
        std::size_t chars = 0;
        std::size_t bytes = 0;
        std::size_t edges = 0;
    };
    // Splits at the first node with at least half the words before it: with 0, 1, 1, 3 the half is
    // 1 and the split is node 1, leaving one word and two. Either range may be empty: the first
    // when there are no words, the second when several words all sit on the last node.
    const auto middle = std::lower_bound(start.begin(), start.end() - 1, start.back() / 2);
    const auto split = static_cast<std::size_t>(middle - start.begin());
    std::array<Range, 2> ranges{Range{0, split}, Range{split, node_count}};

    // Counting and laying out both go by this number; if they differed, the ranges' shares would
    // overlap or leave gaps.
    const auto kept_of = [&](std::size_t n) { return std::min<std::size_t>(start[n + 1] - start[n], words_per_node); };
    // prune: rank (stable: freq descending, then text in byte order), keep the first ten.
    const auto ranks_before = [this](std::uint32_t a, std::uint32_t b) {
        const PendingWord& x = pending_[a];
        const PendingWord& y = pending_[b];
        if (x.freq != y.freq) return x.freq > y.freq;
        return x.text < y.text;
    };
    const auto rank_and_count = [&](Range& range) {
        std::size_t words = 0;
        std::size_t chars = 0;
        std::size_t bytes = 0;
        std::size_t edges = 0;
        for (std::size_t n = range.first_node; n < range.end_node; ++n) {
            const auto first = order.begin() + start[n];
            const auto last = order.begin() + start[n + 1];
            if (last - first > 16) {
                std::stable_sort(first, last, ranks_before);
            } else {
                // Insertion sort: stable, and no buffer for the few words of most nodes.
                for (auto it = first + (first != last ? 1 : 0); it < last; ++it) {
                    const std::uint32_t moved = *it;
                    auto hole = it;
                    for (; hole != first && ranks_before(moved, *(hole - 1)); --hole) *hole = *(hole - 1);
                    *hole = moved;
                }
            }
            words += kept_of(n);
            for (std::size_t k = 0; k < kept_of(n); ++k) {
                const PendingWord& word = pending_[order[start[n] + k]];
                chars += word.facts.chars;
                bytes += word.text.size();
            }
            edges += nodes_[n].child_count;
        }
        range.words = words;
        range.chars = chars;
        range.bytes = bytes;
        range.edges = edges;
    };
    run_in_parallel([&] { rank_and_count(ranges[0]); }, [&] { rank_and_count(ranges[1]); });
    const std::size_t kept_words = ranges[0].words + ranges[1].words;
    const std::size_t kept_chars = ranges[0].chars + ranges[1].chars;
    const std::size_t kept_bytes = ranges[0].bytes + ranges[1].bytes;
    const std::size_t edge_count = ranges[0].edges + ranges[1].edges;
    // Words find their texts by 32-bit offsets.
    if (kept_bytes > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("lexicon words too large");
    // From sizes to starting points.
    ranges[1].words = ranges[0].words;
    ranges[1].chars = ranges[0].chars;
    ranges[1].bytes = ranges[0].bytes;
    ranges[1].edges = ranges[0].edges;
    ranges[0].words = ranges[0].chars = ranges[0].bytes = ranges[0].edges = 0;

    RankedTrie trie;
    RankedTrie::Layout& layout = trie.layout_;
    layout.node_count = node_count;
    // One record more than there are nodes, so that a node's words and edges end where the next
    // record's begin, for the last node too.
    layout.nodes = {0, node_count + 1};
    layout.edge_keys = {aligned(layout.nodes.offset + (node_count + 1) * sizeof(RankedTrie::NodeRecord)), edge_count};
    layout.edge_targets = {aligned(layout.edge_keys.offset + edge_count * sizeof(char32_t)), edge_count};
    layout.shapes = {aligned(layout.edge_targets.offset + edge_count * sizeof(NodeIndex)), kept_words};
    layout.chars = {aligned(layout.shapes.offset + kept_words * sizeof(WordShape)), kept_chars};
    layout.words = {aligned(layout.chars.offset + kept_chars * sizeof(char32_t)), kept_words};
    layout.texts = {layout.words.offset + kept_words * sizeof(RankedWord), kept_bytes};
    trie.storage_.resize(layout.texts.offset + kept_bytes);
    trie.sync();
    const auto at = [&trie]<typename T>(RankedTrie::Array<T> array) {
        return reinterpret_cast<T*>(trie.storage_.data() + array.offset);
    };
    RankedTrie::NodeRecord* records = at(layout.nodes);
    char32_t* edge_keys = at(layout.edge_keys);
    NodeIndex* edge_targets = at(layout.edge_targets);
    WordShape* shapes = at(layout.shapes);
    char32_t* chars = at(layout.chars);
    char* texts = at(layout.texts);
    RankedWord* words = at(layout.words);

    const auto lay_out = [&](const Range& range) {
        std::size_t word_at = range.words;
        std::size_t char_at = range.chars;
        std::size_t byte_at = range.bytes;
        // The children of the range's nodes, grouped by parent in creation
        // order: a pass over all nodes, which reads them in order.
        BulkVector<std::uint32_t> next_edge(range.end_node - range.first_node);
        std::size_t edge_at = range.edges;
        for (std::size_t n = range.first_node; n < range.end_node; ++n) {
            records[n].first_child = static_cast<std::uint32_t>(edge_at);
            next_edge[n - range.first_node] = static_cast<std::uint32_t>(edge_at);
            edge_at += nodes_[n].child_count;
        }
        for (std::size_t c = 1; c < node_count; ++c) {
            const std::uint32_t parent = nodes_[c].parent;
            // Both threads read all nodes but take only children whose parent is in their range,
            // wherever the child itself lies.
            if (parent < range.first_node || parent >= range.end_node) continue;
            const std::uint32_t edge = next_edge[parent - range.first_node]++;
            edge_keys[edge] = nodes_[c].key;
            edge_targets[edge] = static_cast<NodeIndex>(c);
        }

        for (std::size_t n = range.first_node; n < range.end_node; ++n) {
            records[n].first_word = static_cast<std::uint32_t>(word_at);
            for (std::size_t k = 0; k < kept_of(n); ++k) {
                const PendingWord& word = pending_[order[start[n] + k]];
                WordShape& shape = shapes[word_at];
                // An empty view may hold a null pointer, which memcpy() must not get even for 0
                // bytes.
                if (!word.text.empty()) std::memcpy(texts + byte_at, word.text.data(), word.text.size());
                words[word_at] = RankedWord{word.freq, word.boost, static_cast<std::uint32_t>(byte_at),
                                            static_cast<std::uint32_t>(word.text.size()), word.facts.is_symbol};
                shape.score = combine_word_score(std::log(static_cast<double>(word.freq)), word.facts.chars, word.boost,
                                                 log_total, beta);
                shape.first_char = static_cast<std::uint32_t>(char_at);
                for_each_scalar(word.text, [&](char32_t c) { chars[char_at++] = c; });
                shape.char_count = static_cast<std::uint32_t>(char_at) - shape.first_char;
                byte_at += word.text.size();
                ++word_at;
            }
            // Starts from the score of the node's first word. Without words it is minus infinity,
            // which gives way to a child's finite bound in the final pass.
            records[n].subtree_best = kept_of(n) > 0 ? float_at_least(shapes[records[n].first_word].score)
                                                     : -std::numeric_limits<float>::infinity();

            // The node's children sorted by key (insertion sort: a few each).
            char32_t* keys = edge_keys + records[n].first_child;
            NodeIndex* targets = edge_targets + records[n].first_child;
            const std::size_t count = nodes_[n].child_count;
            // Key and target move together, so that each edge still leads to its child: keys c, a
            // become a, c with their targets swapped likewise.
            for (std::size_t e = 1; e < count; ++e) {
                const char32_t key = keys[e];
                const NodeIndex target = targets[e];
                std::size_t hole = e;
                for (; hole > 0 && keys[hole - 1] > key; --hole) {
                    keys[hole] = keys[hole - 1];
                    targets[hole] = targets[hole - 1];
                }
                keys[hole] = key;
                targets[hole] = target;
            }
        }
    };
    run_in_parallel([&] { lay_out(ranges[0]); }, [&] { lay_out(ranges[1]); });
    records[node_count].first_word = static_cast<std::uint32_t>(kept_words);
    records[node_count].first_child = static_cast<std::uint32_t>(edge_count);

    // A child is always created after its parent, so one backward pass carries
    // every node's bound up to its parent.
    for (std::size_t c = node_count; c-- > 1;) {
        float& parent = records[nodes_[c].parent].subtree_best;
        parent = std::max(parent, records[c].subtree_best);
    }

    nodes_ = {};
    dense_ = {};
    pending_ = {};
    return trie;
}

}  // namespace tolva::engine
