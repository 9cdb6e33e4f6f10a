#pragma once

#include <algorithm>
#include <cmath>

namespace tolva::engine {

// Word scores as the search uses them. Engine data that is damaged (or made
// to harm) may hold any double; the search keeps scores in a range no lexicon
// reaches, so that valid data is untouched while sums of scores stay finite
// and the rankings that sort them stay well defined.
inline double bounded_score(double score) {
    constexpr double limit = 1e9;
    if (std::isnan(score)) return -limit;
    return std::clamp(score, -limit, limit);
}

}  // namespace tolva::engine
