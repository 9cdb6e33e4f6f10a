#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tolva::engine {

// The data_hash of every word of a word list: one word per line, trimmed of
// White_Space, A-Z lower-cased; blank lines and lines starting with # skipped.
std::vector<std::uint64_t> english_word_hashes(std::string_view list);

}  // namespace tolva::engine
