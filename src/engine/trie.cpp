/*
 * Opens a trie over a section of engine data and walks it by key. Opening checks the sizes, takes
 * the arrays in their stored order and derives two tables from them, for keys below 128 and for
 * the root's children. Walks from the root depend on both through child().
 */
#include "engine/trie.h"

#include <algorithm>
#include <utility>

#include "engine/section_io.h"

namespace tolva::engine {

std::optional<Trie> Trie::open(std::span<const std::byte> section, const KeyTable& texts, DataKeeper keeper,
                               std::string& error) {
    SectionReader in(section);
    const auto node_count = in.get<std::uint64_t>();
    const auto word_count = in.get<std::uint64_t>();
    const auto alphabet_size = in.get<std::uint64_t>();
    if (in.failed() || node_count == 0 || node_count >= no_node || word_count >= no_node || alphabet_size > 256) {
        error = "the trie's sizes are out of range";
        return std::nullopt;
    }
    Trie trie;
    trie.alphabet_ = in.get_array<char32_t>(alphabet_size);
    trie.labels_ = in.get_array<std::uint8_t>(node_count);
    trie.nodes_ = in.get_array<Node>(node_count + 1);
    // One base per block of 256 nodes, counting the closing record at index node_count: 256 nodes
    // need two bases, since record 256 falls in block 1.
    trie.bases_ = in.get_array<Base>((node_count >> block_bits) + 1);
    trie.words_ = in.get_array<Word>(word_count);
    if (!in.at_end()) {
        error = "the trie does not fill its section";
        return std::nullopt;
    }
    trie.ascii_labels_.fill(no_label);
    for (std::size_t k = 0; k < trie.alphabet_.size(); ++k) {
        // label_of() finds keys from 128 up by binary search, which needs strictly rising order.
        if (k > 0 && trie.alphabet_[k] <= trie.alphabet_[k - 1]) {
            error = "the trie's key alphabet is not in ascending order";
            return std::nullopt;
        }
        if (trie.alphabet_[k] < 128) trie.ascii_labels_[trie.alphabet_[k]] = static_cast<std::uint16_t>(k);
    }
    // What child(root, key) would find by scanning the root's children.
    const NodeRange top = trie.children(root);
    std::uint32_t highest = 0;  // the highest label scanned so far
    for (NodeIndex c = top.first; c < top.last; ++c) {
        const std::uint8_t label = trie.labels_[c];
        // Labels 2, 5, 3, 5 would record the first two children only: 3 is below the highest so
        // far, and 5 is already taken.
        if (trie.root_children_[label] == no_node && highest <= label) trie.root_children_[label] = c;
        highest = std::max<std::uint32_t>(highest, label);
    }
    trie.texts_ = texts;
    trie.keeper_ = std::move(keeper);
    return trie;
}

NodeIndex Trie::find(std::u32string_view keys) const {
    // A default-constructed trie has no nodes; without this check, empty keys would return the
    // root.
    if (labels_.empty()) return no_node;
    NodeIndex node = root;
    for (char32_t key : keys) {
        node = child(node, key);
        if (node == no_node) return no_node;
    }
    return node;
}

std::uint32_t Trie::creation_order(NodeIndex node) const {
    // A node without words has no first word to hold its order.
    const WordRange range = words(node);
    return range.empty() ? no_node : words_[range.first].creation;
}

}  // namespace tolva::engine
