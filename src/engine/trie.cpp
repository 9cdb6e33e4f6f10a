#include "engine/trie.h"

#include <algorithm>

namespace tolva::engine {

std::size_t Trie::node_count() const { return nodes_.size(); }

std::span<const Word> Trie::words(NodeIndex node) const {
    if (node >= nodes_.size()) return {};
    const NodeRecord& record = nodes_[node];
    return std::span<const Word>(words_).subspan(record.first_word, record.word_count);
}

std::span<const WordShape> Trie::shapes(NodeIndex node) const {
    if (node >= nodes_.size()) return {};
    const NodeRecord& record = nodes_[node];
    return std::span<const WordShape>(shapes_).subspan(record.first_word, record.word_count);
}

std::span<const char32_t> Trie::word_chars(const WordShape& shape) const {
    return std::span<const char32_t>(chars_).subspan(shape.first_char, shape.char_count);
}

std::span<const char32_t> Trie::child_keys(NodeIndex node) const {
    if (node >= nodes_.size()) return {};
    const NodeRecord& record = nodes_[node];
    return std::span<const char32_t>(edge_keys_).subspan(record.first_child, record.child_count);
}

std::span<const NodeIndex> Trie::child_nodes(NodeIndex node) const {
    if (node >= nodes_.size()) return {};
    const NodeRecord& record = nodes_[node];
    return std::span<const NodeIndex>(edge_targets_).subspan(record.first_child, record.child_count);
}

NodeIndex Trie::child(NodeIndex node, char32_t key) const {
    if (node >= nodes_.size()) return no_node;
    const NodeRecord& record = nodes_[node];
    const char32_t* first = edge_keys_.data() + record.first_child;
    const char32_t* last = first + record.child_count;
    // Keys are sorted; most nodes have a handful of children.
    const char32_t* found = record.child_count <= 8 ? std::find(first, last, key) : std::lower_bound(first, last, key);
    if (found == last || *found != key) return no_node;
    return edge_targets_[static_cast<std::size_t>(found - edge_keys_.data())];
}

NodeIndex Trie::find(std::u32string_view keys) const {
    NodeIndex node = root;
    if (nodes_.empty()) return no_node;
    for (char32_t key : keys) {
        node = child(node, key);
        if (node == no_node) return no_node;
    }
    return node;
}

}  // namespace tolva::engine
