#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/lexicon.h"
#include "engine/search_context.h"

// The pattern bonus terms one search has looked up, by character pair. A
// search asks for the same few pairs thousands of times; each is looked up in
// the engine's pattern table (a hash of its UTF-8 key) once per search.
namespace tolva::engine {

class PatternTerms {
public:
    // Forgets every term: the next search may read another engine.
    void start(const PatternTable& patterns, double weight);

    // ln(m + 1) * weight for the pair (a, b) of pattern weight m > 0; zero
    // when the pair has no positive weight.
    double term(char32_t a, char32_t b);

    // pattern_bonus(context, word, patterns, weight) with the terms of this cache.
    double bonus(const Context& context, std::span<const char32_t> word);

private:
    struct Slot {
        std::uint64_t pair = 0;
        std::uint32_t generation = 0;  // the slot is used in this search when it equals generation_
        double term = 0.0;
    };
    double look_up(char32_t a, char32_t b) const;
    void grow();

    const PatternTable* patterns_ = nullptr;
    double weight_ = 0.0;
    std::vector<Slot> slots_;
    std::uint32_t generation_ = 0;
    std::size_t used_ = 0;
};

}  // namespace tolva::engine
