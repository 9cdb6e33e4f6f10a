/*
 * Serialises a ranked trie as the bytes of an engine-data section. breadth_first_nodes() renumbers
 * the nodes so that siblings become neighbours, and a node needs to store only where its children
 * start. write_trie() follows that order, turns keys into one-byte labels, words into fixed
 * records and starts into 16-bit offsets from a base per block, then writes the arrays in a fixed
 * sequence. Input that does not fit these widths throws before anything is written.
 */
#include "engine/trie_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/section_io.h"
#include "engine/trie.h"

namespace tolva::engine {
namespace {

// Scores kept per node as a bound in 1/64 steps, rounded up so that it stays
// a bound; the two extreme values stand for the infinities.
std::int16_t quantised_bound(float bound) {
    constexpr double scale = 64.0;
    constexpr double highest = std::numeric_limits<std::int16_t>::max() - 1;
    constexpr double lowest = -highest;
    if (std::isinf(bound) && bound < 0) return std::numeric_limits<std::int16_t>::min();
    // NaN says nothing about the scores, so it is stored as the upper extreme, which rules nothing
    // out.
    if (std::isnan(bound)) return std::numeric_limits<std::int16_t>::max();
    // A bound of -3.01 is -192.64 steps and becomes -192, or -3.0, which is not below the bound
    // given.
    const double steps = std::ceil(static_cast<double>(bound) * scale);
    if (steps > highest) return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(std::max(steps, lowest));
}

}  // namespace

std::vector<NodeIndex> breadth_first_nodes(const RankedTrie& trie) {
    // The children of each node become consecutive nodes.
    std::vector<NodeIndex> order;
    order.reserve(trie.node_count());
    order.push_back(RankedTrie::root);
    // The list is its own queue and grows while it is read, so it is walked by index.
    for (std::size_t at = 0; at < order.size(); ++at) {
        for (const NodeIndex child : trie.child_nodes(order[at])) order.push_back(child);
    }
    if (order.size() != trie.node_count()) throw std::logic_error("trie nodes unreachable from the root");
    return order;
}

std::string write_trie(const RankedTrie& trie, std::span<const std::uint32_t> text_refs) {
    const std::size_t node_count = trie.node_count();

    std::vector<char32_t> alphabet;
    for (NodeIndex n = 0; n < node_count; ++n) {
        for (const char32_t key : trie.child_keys(n)) alphabet.push_back(key);
    }
    std::sort(alphabet.begin(), alphabet.end());
    alphabet.erase(std::unique(alphabet.begin(), alphabet.end()), alphabet.end());
    if (alphabet.size() > 256) throw std::length_error("lexicon.txt has more than 256 different key characters");

    const std::vector<NodeIndex> order = breadth_first_nodes(trie);

    std::vector<std::uint8_t> labels(node_count, 0);
    std::vector<std::uint32_t> child_starts(node_count + 1);
    std::vector<std::uint32_t> word_starts(node_count + 1);
    std::vector<std::int16_t> bounds(node_count + 1, 0);
    std::vector<Trie::Word> words_out;
    std::uint32_t next_child = 1;
    for (std::size_t i = 0; i < node_count; ++i) {
        const NodeIndex old = order[i];
        const auto keys = trie.child_keys(old);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // Children get the next free numbers, in the order breadth_first_nodes() appended
            // them. With two children of the root, labels 1 and 2 are set here and node 1's
            // children start at 3; the root's own label stays 0.
            labels[next_child + k] = static_cast<std::uint8_t>(
                std::lower_bound(alphabet.begin(), alphabet.end(), keys[k]) - alphabet.begin());
        }
        child_starts[i] = next_child;
        next_child += static_cast<std::uint32_t>(keys.size());
        word_starts[i] = static_cast<std::uint32_t>(words_out.size());
        bounds[i] = quantised_bound(trie.subtree_best(old));
        const auto words = trie.words(old);
        const auto shapes = trie.shapes(old);
        // text_refs follows the ranked trie's word order, not the order written here.
        const auto first = static_cast<std::size_t>(words.data() - trie.all_words().data());
        for (std::size_t k = 0; k < words.size(); ++k) {
            const std::uint32_t text = text_refs[first + k];
            if (text == 0 && !trie.text(words[k]).empty()) throw std::length_error("word texts too large");
            // The symbol flag goes into the lowest bit, which the text reference must leave clear.
            // Only a node's first word carries the node's old index.
            words_out.push_back(Trie::Word{shapes[k].score, text | (words[k].is_symbol ? 1u : 0u),
                                           k == 0 ? static_cast<std::uint32_t>(old) : 0u});
        }
    }
    child_starts[node_count] = next_child;
    word_starts[node_count] = static_cast<std::uint32_t>(words_out.size());

    const std::size_t block_count = (node_count >> Trie::block_bits) + 1;
    std::vector<Trie::Base> bases(block_count);
    std::vector<Trie::Node> nodes(node_count + 1);
    // Runs one past the last node, to an entry that closes that node's ranges. Starts never
    // decrease, so the offsets from the block's first entry cannot wrap below 0.
    for (std::size_t i = 0; i <= node_count; ++i) {
        Trie::Base& base = bases[i >> Trie::block_bits];
        if ((i & ((1u << Trie::block_bits) - 1)) == 0) base = Trie::Base{child_starts[i], word_starts[i]};
        const std::uint32_t child = child_starts[i] - base.child;
        const std::uint32_t word = word_starts[i] - base.word;
        if (child > UINT16_MAX || word > UINT16_MAX) throw std::length_error("trie block too large");
        nodes[i] = Trie::Node{static_cast<std::uint16_t>(child), static_cast<std::uint16_t>(word), bounds[i]};
    }

    SectionWriter out;
    out.put(static_cast<std::uint64_t>(node_count));
    out.put(static_cast<std::uint64_t>(words_out.size()));
    out.put(static_cast<std::uint64_t>(alphabet.size()));
    out.put_array(alphabet);
    out.put_array(labels);
    out.put_array(nodes);
    out.put_array(bases);
    out.put_array(words_out);
    return std::move(out.bytes());
}

}  // namespace tolva::engine
