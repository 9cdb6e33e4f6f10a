#pragma once

#include <cstddef>
#include <span>

#include "engine/search_state.h"
#include "engine/typo.h"

namespace tolva::engine {

class Engine;

// The search's typo step at position `i`: candidate words from the typo hits
// (their cost charged) and, for a stray key, the candidates with that key
// dropped. Never counts as an exact match.
void typo_step(const Engine& engine, SearchState& state, TypoWalk& walk, std::span<const char32_t> chars, std::size_t i,
               std::span<const Candidate> from);

}  // namespace tolva::engine
