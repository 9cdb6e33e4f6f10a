#pragma once

#include <cstdint>
#include <string_view>

#define XXH_INLINE_ALL
#include <xxhash.h>

// The hash the engine data's tables are laid out by: 64-bit XXH3, which gives
// the same value for the same bytes on every platform, standard library and
// build (std::hash promises none of that).
namespace tolva::engine {

inline std::uint64_t data_hash(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace tolva::engine
