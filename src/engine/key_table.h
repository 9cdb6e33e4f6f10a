#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_format.h"

// A read-only table of distinct byte-string keys, each with an optional
// signed 64-bit value, read in place from one section of engine data:
//
//   count, bucket count (a power of two), key bytes, value width (0, 4 or 8),
//   whether values may be absent (u64 each); then
//   buckets: u32[bucket count + 1], the first key of each bucket and the end
//   key places: u32[count], where each key's bytes begin in the key bytes
//     (the high 24 bits) and how many there are (the low 8 bits)
//   key bytes, in the order the keys were added to the writer
//   values: u32 or i64 per key (absent: 0xFFFFFFFF or the smallest i64)
//
// A key lives in the bucket its data_hash picks (the low bits), so a lookup
// compares the one or two keys of its bucket. The key bytes follow the order
// of adding rather than of the buckets, so a writer can put keys that are
// read together next to each other. Every offset read from the
// section is checked before use: a damaged section gives wrong answers,
// never a read outside it.
namespace tolva::engine {

class KeyTable {
public:
    // The longest key, and the most key bytes, a table holds.
    static constexpr unsigned size_bits = 8;
    static constexpr std::uint32_t max_key_size = (1u << size_bits) - 1;
    static constexpr std::uint64_t max_key_bytes = std::uint64_t{1} << (32 - size_bits);

    KeyTable() = default;
    // A table over `section`, or the reason it cannot be read.
    static std::optional<KeyTable> open(std::span<const std::byte> section, DataKeeper keeper, std::string& error);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The index of `key`, or nothing.
    std::optional<std::uint32_t> find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key).has_value(); }
    std::string_view key(std::uint32_t index) const {
        if (index >= count_) return {};
        return bytes(places_[index] >> size_bits, places_[index] & max_key_size);
    }
    // Where the key at `index` begins in the key bytes (see bytes).
    std::uint32_t key_begin(std::uint32_t index) const { return index < count_ ? places_[index] >> size_bits : 0; }
    // `size` key bytes from `begin`: a key when they are where key_begin and key(...).size() say.
    std::string_view bytes(std::uint32_t begin, std::uint32_t size) const {
        if (begin > chars_.size() || size > chars_.size() - begin) return {};
        return {chars_.data() + begin, size};
    }
    // The value of the key at `index`, or nothing when it has none.
    std::optional<std::int64_t> value(std::uint32_t index) const;
    // The value of `key`, or nothing when the key is absent or has no value.
    std::optional<std::int64_t> value_of(std::string_view key) const {
        const auto index = find(key);
        return index ? value(*index) : std::nullopt;
    }

    // The section the table reads.
    std::span<const std::byte> section() const { return section_; }

    // Same keys and values, whatever the layout.
    bool operator==(const KeyTable& other) const;

private:
    std::uint64_t count_ = 0;
    std::uint64_t mask_ = 0;
    std::span<const std::uint32_t> buckets_;
    std::span<const std::uint32_t> places_;
    std::string_view chars_;
    std::span<const std::uint32_t> values32_;
    std::span<const std::int64_t> values64_;
    bool may_be_absent_ = false;
    std::span<const std::byte> section_;
    DataKeeper keeper_;
};

// Builds the section of a KeyTable. Keys must be distinct; write() throws
// std::length_error when one is longer than max_key_size or all together
// hold max_key_bytes or more.
class KeyTableWriter {
public:
    void add(std::string_view key) { entries_.push_back(Entry{std::string(key), std::nullopt}); }
    void add(std::string_view key, std::optional<std::int64_t> value) {
        entries_.push_back(Entry{std::string(key), value});
    }
    std::size_t size() const { return entries_.size(); }

    // The section; `placed[k]` becomes the index in the table of the k-th key added.
    std::string write(std::vector<std::uint32_t>* placed = nullptr) const;

private:
    struct Entry {
        std::string key;
        std::optional<std::int64_t> value;
    };
    std::vector<Entry> entries_;
};

// A table of its own (not part of engine data), for tables built in memory.
KeyTable own_key_table(const KeyTableWriter& writer);

}  // namespace tolva::engine
