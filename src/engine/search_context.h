#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/lexicon.h"

// The search's recombination key in compact form: the last three output
// characters as scalar values, `no_char` where the output is shorter.
namespace tolva::engine {

inline constexpr char32_t no_char = 0x110000;  // above every scalar value

struct Context {
    std::array<char32_t, 3> slots{no_char, no_char, no_char};  // prev3, prev2, prev1

    bool operator==(const Context&) const = default;

    // The context after appending a word of the given characters.
    Context extended(std::span<const char32_t> word) const;

    static Context from(const Last3& last3);
    Last3 to_last3() const;
};

std::size_t hash_of(const Context& context);

// Bonus for the A X A Y shape: for every character of `word`, the character
// three back equals the one just before it and the pair (three back, this
// one) is a pattern of positive weight m, adding ln(m + 1) * weight.
double pattern_bonus(const Context& context, std::span<const char32_t> word, const PatternTable& patterns,
                     double weight);

}  // namespace tolva::engine
