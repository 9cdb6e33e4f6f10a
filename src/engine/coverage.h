#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How far a text can be cut into lexicon syllables.
namespace tolva::engine {

// Half-open range of character positions.
struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Span&) const = default;
};

struct Cover {
    std::int32_t covered = 0;    // characters inside syllables
    std::int32_t syllables = 0;  // syllables used
    std::vector<Span> runs;      // maximal groups of syllables joined by nothing or spaces
    bool operator==(const Cover&) const = default;
};

struct Analysis {
    double coverage = 0.0;
    std::int32_t syllables = 0;
    double probability = 0.0;
};

}  // namespace tolva::engine
