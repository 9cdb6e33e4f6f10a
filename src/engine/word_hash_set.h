#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_format.h"

// A read-only set of words kept as their sorted 64-bit data_hash values, read
// in place from one section of engine data:
//
//   count, bucket count (a power of two) (u64 each); then
//   buckets: u32[bucket count + 1], the first hash of each bucket and the end
//   hashes: u64[count], ascending
//
// A bucket holds the hashes whose top bits are its index. The words
// themselves are not kept: two words share a hash with a probability of
// about 2^-64 per pair, which the set accepts in exchange for 8 bytes a word.
namespace tolva::engine {

class WordHashSet {
public:
    WordHashSet() = default;
    static std::optional<WordHashSet> open(std::span<const std::byte> section, DataKeeper keeper, std::string& error);
    // A set of its own over `words`, for sets built in memory.
    static WordHashSet of(std::span<const std::string_view> words);

    std::size_t size() const { return hashes_.size(); }
    bool empty() const { return hashes_.empty(); }
    bool contains(std::string_view word) const;
    std::span<const std::uint64_t> hashes() const { return hashes_; }

    bool operator==(const WordHashSet& other) const;

private:
    unsigned shift_ = 64;
    std::span<const std::uint32_t> buckets_;
    std::span<const std::uint64_t> hashes_;
    DataKeeper keeper_;
};

// The section of a set holding `hashes` (in any order, repeats allowed).
std::string write_word_hash_set(std::vector<std::uint64_t> hashes);

}  // namespace tolva::engine
