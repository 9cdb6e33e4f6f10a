#include "engine/text_order.h"

namespace tolva::engine {
namespace {

// The empty text's closing, the end of the list, holds the greatest label.
constexpr std::uint64_t end_label = std::uint64_t{1} << 63;

}  // namespace

TextOrder::TextOrder() { clear(); }

void TextOrder::clear() {
    nodes_.assign(1, TrieNode{});
    labels_.assign({0, end_label});
    next_.assign({close_of(empty_text), close_of(empty_text)});
}

TextOrder::Node TextOrder::descend(Node from, std::string_view bytes) {
    for (const char c : bytes) from = child(from, static_cast<unsigned char>(c));
    return from;
}

TextOrder::Node TextOrder::child(Node parent, unsigned char byte) {
    // Children are linked in byte order.
    Node before = none;
    Node at = nodes_[parent].first_child;
    while (at != none && nodes_[at].byte < byte) {
        before = at;
        at = nodes_[at].next_sibling;
    }
    if (at != none && nodes_[at].byte == byte) return at;

    const auto made = static_cast<Node>(nodes_.size());
    nodes_.push_back(TrieNode{none, at, byte});
    (before == none ? nodes_[parent].first_child : nodes_[before].next_sibling) = made;
    labels_.resize(labels_.size() + 2);
    next_.resize(next_.size() + 2);
    // After the parent and everything under its smaller children.
    insert_after(before == none ? open_of(parent) : close_of(before), open_of(made));
    insert_after(open_of(made), close_of(made));
    return made;
}

void TextOrder::insert_after(std::uint32_t after, std::uint32_t token) {
    if (labels_[next_[after]] - labels_[after] < 2) relabel_after(after);
    const std::uint32_t following = next_[after];
    labels_[token] = labels_[after] + (labels_[following] - labels_[after]) / 2;
    next_[token] = following;
    next_[after] = token;
}

// Finds the nearest j-th follower of `token` whose label is more than j^2
// above it and spreads the j - 1 tokens in between evenly; that leaves a
// gap of at least j >= 2 after `token`.
void TextOrder::relabel_after(std::uint32_t token) {
    const std::uint64_t base = labels_[token];
    std::uint64_t j = 1;
    std::uint32_t at = next_[token];
    while (labels_[at] - base <= j * j) {
        if (at == close_of(empty_text)) {
            relabel_all();
            return;
        }
        at = next_[at];
        ++j;
    }
    const std::uint64_t step = (labels_[at] - base) / j;
    std::uint32_t x = next_[token];
    for (std::uint64_t k = 1; k < j; ++k, x = next_[x]) labels_[x] = base + k * step;
}

void TextOrder::relabel_all() {
    std::uint64_t count = 1;
    for (std::uint32_t at = open_of(empty_text); at != close_of(empty_text); at = next_[at]) ++count;
    const std::uint64_t step = end_label / (count - 1);
    std::uint64_t label = 0;
    for (std::uint32_t at = open_of(empty_text); at != close_of(empty_text); at = next_[at]) {
        labels_[at] = label;
        label += step;
    }
}

}  // namespace tolva::engine
