#include "engine/trie.h"

#include <utility>

namespace tolva::engine {
namespace {

// Whether `array` lies inside a block of `size` bytes, suitably aligned.
template <typename T>
bool fits(Trie::Array<T> array, std::size_t size) {
    if (array.offset % alignof(T) != 0 || array.offset > size) return false;
    return array.size <= (size - array.offset) / sizeof(T);
}

}  // namespace

Trie::Trie(const Trie& other)
    : layout_(other.layout_), storage_(other.storage_) {
    if (storage_.empty()) {
        base_ = other.base_;
        storage_size_ = other.storage_size_;
    } else {
        sync();
    }
}

Trie::Trie(Trie&& other) noexcept
    : layout_(std::exchange(other.layout_, {})),
      storage_(std::move(other.storage_)),
      base_(std::exchange(other.base_, nullptr)),
      storage_size_(std::exchange(other.storage_size_, 0)) {}

Trie& Trie::operator=(Trie&& other) noexcept {
    if (this != &other) {
        layout_ = std::exchange(other.layout_, {});
        storage_ = std::move(other.storage_);
        base_ = std::exchange(other.base_, nullptr);
        storage_size_ = std::exchange(other.storage_size_, 0);
    }
    return *this;
}

Trie& Trie::operator=(const Trie& other) {
    if (this != &other) *this = Trie(other);
    return *this;
}

std::optional<Trie> Trie::borrowing(const Layout& layout, std::span<const std::byte> storage) {
    const std::size_t size = storage.size();
    const bool fit = fits(layout.nodes, size) && fits(layout.edge_keys, size) && fits(layout.edge_targets, size) &&
                     fits(layout.shapes, size) && fits(layout.chars, size) && fits(layout.words, size) &&
                     fits(layout.texts, size);
    if (!fit || layout.nodes.size != layout.node_count + 1 || layout.edge_keys.size != layout.edge_targets.size ||
        layout.shapes.size != layout.words.size || layout.node_count >= no_node) {
        return std::nullopt;
    }
    Trie trie;
    trie.layout_ = layout;
    trie.base_ = storage.data();
    trie.storage_size_ = size;
    return trie;
}

NodeIndex Trie::find(std::u32string_view keys) const {
    if (layout_.node_count == 0) return no_node;
    NodeIndex node = root;
    for (char32_t key : keys) {
        node = child(node, key);
        if (node == no_node) return no_node;
    }
    return node;
}

}  // namespace tolva::engine
