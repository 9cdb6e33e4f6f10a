#include "engine/trie.h"

namespace tolva::engine {

Trie::Trie(const Trie& other)
    : node_count_(other.node_count_),
      storage_(other.storage_),
      nodes_(other.nodes_),
      edge_keys_(other.edge_keys_),
      edge_targets_(other.edge_targets_),
      shapes_(other.shapes_),
      chars_(other.chars_),
      texts_(other.texts_),
      words_(other.words_) {
    const char* old_base = other.storage_.empty() ? nullptr : reinterpret_cast<const char*>(other.storage_.data());
    const char* new_base = storage_.empty() ? nullptr : reinterpret_cast<const char*>(storage_.data());
    for (Word& word : words_) {
        if (!word.text.empty()) word.text = std::string_view(new_base + (word.text.data() - old_base), word.text.size());
    }
}

Trie& Trie::operator=(const Trie& other) {
    if (this != &other) *this = Trie(other);
    return *this;
}

NodeIndex Trie::find(std::u32string_view keys) const {
    if (node_count_ == 0) return no_node;
    NodeIndex node = root;
    for (char32_t key : keys) {
        node = child(node, key);
        if (node == no_node) return no_node;
    }
    return node;
}

}  // namespace tolva::engine
