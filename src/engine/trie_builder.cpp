#include "engine/trie_builder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/scalar_scan.h"

namespace tolva::engine {

TrieBuilder::TrieBuilder(std::size_t expected_entries) {
    nodes_.reserve(expected_entries * 2 + 1);
    pending_.reserve(expected_entries);
    nodes_.push_back(BuildNode{});
    nodes_[0].dense = 0;
    dense_.emplace_back().fill(none);
}

NodeIndex TrieBuilder::step(NodeIndex node, char32_t key, std::size_t depth) {
    std::uint32_t* slot = nullptr;
    if (nodes_[node].dense != none && key < 128) {
        slot = &dense_[nodes_[node].dense][key];
        if (*slot != none) return *slot;
    } else {
        for (std::uint32_t child = nodes_[node].first_child; child != none; child = nodes_[child].next_sibling) {
            if (nodes_[child].key == key) return child;
        }
    }
    const auto created = static_cast<NodeIndex>(nodes_.size());
    BuildNode fresh;
    fresh.next_sibling = nodes_[node].first_child;
    fresh.key = key;
    if (depth + 1 < dense_depth) {
        fresh.dense = static_cast<std::uint32_t>(dense_.size());
        // emplace_back may move the tables: take the slot again afterwards.
        const std::uint32_t table = nodes_[node].dense;
        dense_.emplace_back().fill(none);
        if (slot != nullptr) slot = &dense_[table][key];
    }
    nodes_.push_back(fresh);
    nodes_[node].first_child = created;
    if (slot != nullptr) *slot = created;
    return created;
}

NodeIndex TrieBuilder::add_path(std::string_view keys) {
    NodeIndex node = Trie::root;
    std::size_t depth = 0;
    for_each_scalar(keys, [&](char32_t key) { node = step(node, key, depth++); });
    return node;
}

void TrieBuilder::add_word(NodeIndex node, std::string_view text, std::int64_t freq, std::int64_t boost,
                           bool is_symbol) {
    pending_.push_back(PendingWord{text, freq, boost, node, is_symbol});
}

Trie TrieBuilder::finish() {
    Trie trie;
    const std::size_t node_count = nodes_.size();
    trie.nodes_.resize(node_count);

    // Group the words by node, keeping insertion order within a node.
    std::vector<std::uint32_t> start(node_count + 1, 0);
    for (const PendingWord& word : pending_) ++start[word.node + 1];
    for (std::size_t n = 0; n < node_count; ++n) start[n + 1] += start[n];
    std::vector<std::uint32_t> order(pending_.size());
    {
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (std::uint32_t w = 0; w < pending_.size(); ++w) order[next[pending_[w].node]++] = w;
    }

    const auto ranks_before = [this](std::uint32_t a, std::uint32_t b) {
        const PendingWord& x = pending_[a];
        const PendingWord& y = pending_[b];
        if (x.freq != y.freq) return x.freq > y.freq;
        return x.text < y.text;
    };
    std::size_t kept_total = 0;
    for (std::size_t n = 0; n < node_count; ++n) {
        const auto first = order.begin() + start[n];
        const auto last = order.begin() + start[n + 1];
        if (last - first >= 2) std::stable_sort(first, last, ranks_before);
        kept_total += std::min<std::size_t>(static_cast<std::size_t>(last - first), words_per_node);
    }

    trie.words_.reserve(kept_total);
    trie.shapes_.reserve(kept_total);
    trie.chars_.reserve(kept_total * 3);
    for (std::size_t n = 0; n < node_count; ++n) {
        const std::size_t count = std::min<std::size_t>(start[n + 1] - start[n], words_per_node);
        Trie::NodeRecord& record = trie.nodes_[n];
        record.first_word = static_cast<std::uint32_t>(trie.words_.size());
        record.word_count = static_cast<std::uint32_t>(count);
        for (std::size_t k = 0; k < count; ++k) {
            const PendingWord& word = pending_[order[start[n] + k]];
            trie.words_.push_back(Word{std::string(word.text), word.freq, word.boost, word.is_symbol});
            WordShape shape;
            shape.log_freq = std::log(static_cast<double>(word.freq));
            shape.log_boost = word.boost > 0 ? std::log(static_cast<double>(word.boost) + 1.0) : 0.0;
            shape.first_char = static_cast<std::uint32_t>(trie.chars_.size());
            for_each_scalar(word.text, [&](char32_t c) { trie.chars_.push_back(c); });
            shape.char_count = static_cast<std::uint32_t>(trie.chars_.size() - shape.first_char);
            trie.shapes_.push_back(shape);
        }
    }

    // Children of each node, sorted by key, in one pair of arrays.
    trie.edge_keys_.reserve(node_count - 1);
    trie.edge_targets_.reserve(node_count - 1);
    std::vector<std::pair<char32_t, NodeIndex>> children;
    for (std::size_t n = 0; n < node_count; ++n) {
        children.clear();
        for (std::uint32_t child = nodes_[n].first_child; child != none; child = nodes_[child].next_sibling) {
            children.emplace_back(nodes_[child].key, child);
        }
        std::sort(children.begin(), children.end());
        Trie::NodeRecord& record = trie.nodes_[n];
        record.first_child = static_cast<std::uint32_t>(trie.edge_keys_.size());
        record.child_count = static_cast<std::uint32_t>(children.size());
        for (const auto& [key, child] : children) {
            trie.edge_keys_.push_back(key);
            trie.edge_targets_.push_back(child);
        }
    }

    nodes_ = {};
    dense_ = {};
    pending_ = {};
    return trie;
}

}  // namespace tolva::engine
