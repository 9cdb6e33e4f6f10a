#include "engine/trie_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/keys.h"
#include "engine/scalar_scan.h"
#include "engine/unicode.h"
#include "engine/word_score.h"

namespace tolva::engine {
namespace {

template <typename T>
using BulkVector = std::vector<T, BulkAllocator<T>>;

constexpr std::size_t aligned(std::size_t offset) { return (offset + 7) & ~std::size_t{7}; }

// The nearest float not below `value`.
float float_at_least(double value) {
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
    nodes_.push_back(BuildNode{});
}

NodeIndex TrieBuilder::step(NodeIndex node, char32_t key) {
    // Position of a key in the direct tables, or none for any other character.
    static constexpr auto key_slots = [] {
        std::array<std::uint32_t, 128> slots{};
        slots.fill(none);
        std::uint32_t next = 0;
        for (char32_t c = 0; c < 128; ++c) {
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

WordFacts TrieBuilder::add_word(NodeIndex node, std::string_view text, std::int64_t freq, std::int64_t boost) {
    const WordFacts facts = word_facts(text);
    pending_.push_back(PendingWord{text, freq, boost, facts, node});
    return facts;
}

Trie TrieBuilder::finish(double log_total, double beta) {
    const std::size_t node_count = nodes_.size();

    // Group the words by node, keeping insertion order within a node.
    BulkVector<std::uint32_t> start(node_count + 1, 0);
    for (const PendingWord& word : pending_) ++start[word.node + 1];
    for (std::size_t n = 0; n < node_count; ++n) start[n + 1] += start[n];
    BulkVector<std::uint32_t> order(pending_.size());
    {
        BulkVector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (std::uint32_t w = 0; w < pending_.size(); ++w) order[next[pending_[w].node]++] = w;
    }

    // prune: rank, then keep the first ten.
    const auto ranks_before = [this](std::uint32_t a, std::uint32_t b) {
        const PendingWord& x = pending_[a];
        const PendingWord& y = pending_[b];
        if (x.freq != y.freq) return x.freq > y.freq;
        return x.text < y.text;
    };
    const auto kept_of = [&](std::size_t n) { return std::min<std::size_t>(start[n + 1] - start[n], words_per_node); };
    std::size_t kept_words = 0;
    std::size_t kept_chars = 0;
    std::size_t kept_bytes = 0;
    for (std::size_t n = 0; n < node_count; ++n) {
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
        kept_words += kept_of(n);
        for (std::size_t k = 0; k < kept_of(n); ++k) {
            const PendingWord& word = pending_[order[start[n] + k]];
            kept_chars += word.facts.chars;
            kept_bytes += word.text.size();
        }
    }

    Trie trie;
    trie.node_count_ = node_count;
    const std::size_t edge_count = node_count - 1;
    trie.nodes_ = {0, node_count + 1};
    trie.edge_keys_ = {aligned(trie.nodes_.offset + (node_count + 1) * sizeof(Trie::NodeRecord)), edge_count};
    trie.edge_targets_ = {aligned(trie.edge_keys_.offset + edge_count * sizeof(char32_t)), edge_count};
    trie.shapes_ = {aligned(trie.edge_targets_.offset + edge_count * sizeof(NodeIndex)), kept_words};
    trie.chars_ = {aligned(trie.shapes_.offset + kept_words * sizeof(WordShape)), kept_chars};
    trie.texts_ = {trie.chars_.offset + kept_chars * sizeof(char32_t), kept_bytes};
    trie.storage_.resize(trie.texts_.offset + kept_bytes);
    const auto at = [&trie]<typename T>(Trie::Array<T> array) {
        return reinterpret_cast<T*>(trie.storage_.data() + array.offset);
    };
    Trie::NodeRecord* records = at(trie.nodes_);
    char32_t* edge_keys = at(trie.edge_keys_);
    NodeIndex* edge_targets = at(trie.edge_targets_);
    WordShape* shapes = at(trie.shapes_);
    char32_t* chars = at(trie.chars_);
    char* texts = at(trie.texts_);
    std::size_t text_bytes = 0;

    trie.words_.reserve(kept_words);
    std::uint32_t char_count = 0;
    std::uint32_t edge = 0;
    for (std::size_t n = 0; n < node_count; ++n) {
        records[n].first_word = static_cast<std::uint32_t>(trie.words_.size());
        for (std::size_t k = 0; k < kept_of(n); ++k) {
            const PendingWord& word = pending_[order[start[n] + k]];
            WordShape& shape = shapes[trie.words_.size()];
            if (!word.text.empty()) std::memcpy(texts + text_bytes, word.text.data(), word.text.size());
            trie.words_.push_back(
                Word{std::string_view(texts + text_bytes, word.text.size()), word.freq, word.boost, word.facts.is_symbol});
            text_bytes += word.text.size();
            shape.score = combine_word_score(std::log(static_cast<double>(word.freq)), word.facts.chars, word.boost,
                                             log_total, beta);
            shape.first_char = char_count;
            for_each_scalar(word.text, [&](char32_t c) { chars[char_count++] = c; });
            shape.char_count = char_count - shape.first_char;
        }
        records[n].subtree_best = kept_of(n) > 0 ? float_at_least(shapes[records[n].first_word].score)
                                                 : -std::numeric_limits<float>::infinity();

        records[n].first_child = edge;
        edge += nodes_[n].child_count;
    }
    records[node_count].first_word = static_cast<std::uint32_t>(trie.words_.size());
    records[node_count].first_child = edge;

    // Children of each node in one pair of arrays, grouped by parent, then sorted by key.
    {
        BulkVector<std::uint32_t> next(node_count);
        for (std::size_t n = 0; n < node_count; ++n) next[n] = records[n].first_child;
        for (std::size_t c = 1; c < node_count; ++c) {
            const std::uint32_t at_edge = next[nodes_[c].parent]++;
            edge_keys[at_edge] = nodes_[c].key;
            edge_targets[at_edge] = static_cast<NodeIndex>(c);
        }
    }
    // A child is always created after its parent, so one backward pass carries
    // every node's bound up to its parent.
    for (std::size_t c = node_count; c-- > 1;) {
        float& parent = records[nodes_[c].parent].subtree_best;
        parent = std::max(parent, records[c].subtree_best);
    }

    // Each node's children sorted by key (insertion sort: a few each).
    for (std::size_t n = 0; n < node_count; ++n) {
        char32_t* keys = edge_keys + records[n].first_child;
        NodeIndex* targets = edge_targets + records[n].first_child;
        const std::size_t count = records[n + 1].first_child - records[n].first_child;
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

    nodes_ = {};
    dense_ = {};
    pending_ = {};
    return trie;
}

}  // namespace tolva::engine
