#pragma once

#include <cstddef>

#include "engine/trie.h"

namespace tolva::engine {

// A word the user may have meant, with one typing error inside it.
struct TypoHit {
    std::size_t pos = 0;      // run position just after the last character consumed
    NodeIndex node = 0;       // trie node reached
    double cost = 0.0;        // penalty of the one edit
    double rank = 0.0;        // score of the node's best word minus cost
};

inline constexpr std::size_t max_typo_hits = 8;
inline constexpr std::size_t words_per_typo_hit = 3;

}  // namespace tolva::engine
