#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

// The score of a lexicon word: ln(freq) - ln(TOTAL), plus (c - 1) * beta and
// 0.35 * ln(boost + 1) for words of c >= 2 characters with a positive boost.
namespace tolva::engine {

inline constexpr double boost_weight = 0.35;

inline double combine_word_score(double log_freq, std::size_t chars, std::int64_t boost, double log_total,
                                 double beta) {
    double score = log_freq - log_total;
    if (chars >= 2) {
        score += static_cast<double>(chars - 1) * beta;
        if (boost > 0) score += boost_weight * std::log(static_cast<double>(boost) + 1.0);
    }
    return score;
}

}  // namespace tolva::engine
