#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/ranked_trie.h"

namespace tolva::engine {

// The trie's nodes in the order the engine data stores them: breadth first.
std::vector<NodeIndex> breadth_first_nodes(const RankedTrie& trie);

// The engine-data section of a ranked trie (see trie.h for its layout).
// `text_refs[w]` is Trie::text_ref of the text of the trie's w-th word in the
// engine's text table. Throws std::length_error when the trie does not fit the
// layout (more than 256 different key characters, texts beyond text_ref's reach).
std::string write_trie(const RankedTrie& trie, std::span<const std::uint32_t> text_refs);

}  // namespace tolva::engine
