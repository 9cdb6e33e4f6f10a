#include "engine/trie.h"

namespace tolva::engine {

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
