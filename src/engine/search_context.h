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

    // Slot by slot: a defaulted comparison of the array calls memcmp.
    bool operator==(const Context& other) const {
        return slots[0] == other.slots[0] && slots[1] == other.slots[1] && slots[2] == other.slots[2];
    }

    // The context after appending a word of the given characters.
    Context extended(std::span<const char32_t> word) const {
        const std::size_t count = word.size();
        if (count >= 3) return Context{{word[count - 3], word[count - 2], word[count - 1]}};
        if (count == 2) return Context{{slots[2], word[0], word[1]}};
        if (count == 1) return Context{{slots[1], slots[2], word[0]}};
        return *this;
    }

    static Context from(const Last3& last3);
    Last3 to_last3() const;
};

inline std::size_t hash_of(const Context& context) {
    std::uint64_t h = context.slots[0];
    h = h * 0x9E3779B97F4A7C15ull + context.slots[1];
    h = h * 0x9E3779B97F4A7C15ull + context.slots[2];
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

// Bonus for the A X A Y shape: for every character of `word`, the character
// three back equals the one just before it and the pair (three back, this
// one) is a pattern of positive weight m, adding ln(m + 1) * weight.
double pattern_bonus(const Context& context, std::span<const char32_t> word, const PatternTable& patterns,
                     double weight);

// Whether pattern_bonus can be non-zero: some character of the word has the
// character three back equal to the one just before it.
inline bool may_have_pattern(const Context& context, std::span<const char32_t> word) {
    const auto at = [&](std::size_t j) { return j < 3 ? context.slots[j] : word[j - 3]; };
    for (std::size_t j = 3; j < 3 + word.size(); ++j) {
        if (at(j - 3) != no_char && at(j - 3) == at(j - 1)) return true;
    }
    return false;
}

}  // namespace tolva::engine
