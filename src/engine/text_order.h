#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Byte order of texts in constant time per comparison. Texts live as nodes
// of a trie of bytes, so equal texts are one node, and every node carries a
// label that grows with the byte order of its text: a comparison compares
// two labels. A new node is placed right after the subtree of its nearest
// smaller sibling; labels are kept in order by relabelling a short run of
// neighbours when there is no room (Dietz and Sleator's list labelling).
namespace tolva::engine {

class TextOrder {
public:
    using Node = std::uint32_t;
    static constexpr Node empty_text = 0;

    TextOrder();
    // The empty text alone, keeping the room.
    void clear();
    // The node of the text of `from` followed by `bytes`, made when absent.
    Node descend(Node from, std::string_view bytes);
    // Byte order of the texts of two nodes: negative, zero or positive.
    int compare(Node a, Node b) const {
        if (a == b) return 0;
        return labels_[open_of(a)] < labels_[open_of(b)] ? -1 : 1;
    }

private:
    static constexpr Node none = 0;  // the empty text is nobody's child or sibling
    struct TrieNode {
        Node first_child = none;
        Node next_sibling = none;
        unsigned char byte = 0;
    };
    // The order list holds two tokens per node, its opening and its
    // closing; the subtree of a node lies between them.
    static std::uint32_t open_of(Node node) { return 2 * node; }
    static std::uint32_t close_of(Node node) { return 2 * node + 1; }

    Node child(Node parent, unsigned char byte);
    // Links `token` into the list right after `after`.
    void insert_after(std::uint32_t after, std::uint32_t token);
    // Makes room right after `token` by spreading labels out.
    void relabel_after(std::uint32_t token);
    void relabel_all();

    std::vector<TrieNode> nodes_;
    std::vector<std::uint64_t> labels_;  // by token
    std::vector<std::uint32_t> next_;    // by token; the empty text's closing ends the list
};

}  // namespace tolva::engine
