#pragma once

#include <cstddef>
#include <cstdint>

// Limits shared by the hold verdict and replacement planning.
namespace tolva::engine {

// A text or run looks like Zhuyin from this detector probability on.
inline constexpr double min_zhuyin_probability = 0.9;
// Share of key characters that syllables must cover.
inline constexpr double min_coverage = 0.8;

// Syllables needed to convert a whole text that has no protected token, and
// from which typos are tolerated there.
inline constexpr int min_whole_text_syllables = 2;
inline constexpr int min_typo_syllables = 4;
// Syllables needed to convert a stretch between protected tokens, or a single run.
inline constexpr int min_segment_syllables = 5;
inline constexpr int min_run_syllables = 5;

inline bool coverage_passes(std::int32_t covered, std::size_t keys) {
    return keys > 0 && static_cast<double>(covered) / static_cast<double>(keys) >= min_coverage;
}

}  // namespace tolva::engine
