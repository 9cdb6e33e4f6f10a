#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/unicode.h"

// Checks inside a fuzz target: a broken expectation aborts, which libFuzzer
// reports as a crash with the input that caused it.
namespace tolva::fuzz {

inline void require(bool holds, std::string_view what) {
    if (holds) return;
    std::fprintf(stderr, "broken expectation: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline void require_utf8(std::string_view text, std::string_view what) {
    require(engine::unicode::is_valid_utf8(text), what);
}

}  // namespace tolva::fuzz
