/*
 * Builds, opens and queries a set of words stored as sorted 64-bit hashes. write_word_hash_set
 * lays the hashes out as a section with a bucket table in front, and open points its spans into
 * such a section after checking the sizes. contains takes the top bits of a word's hash as a
 * bucket index and searches only that slice of the hashes. A set built in memory goes through the
 * same writer and reader, so both kinds are queried alike.
 */
#include "engine/word_hash_set.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "engine/data_hash.h"
#include "engine/section_io.h"

namespace tolva::engine {
namespace {

// About four hashes per bucket.
std::uint64_t bucket_count_for(std::size_t count) { return std::bit_ceil(std::max<std::size_t>(count / 4, 1)); }

// A single bucket gives a shift of 64, which is undefined on a 64-bit value, so that case answers
// 0 directly.
std::uint64_t bucket_of(std::uint64_t hash, unsigned shift) { return shift >= 64 ? 0 : hash >> shift; }

}  // namespace

std::optional<WordHashSet> WordHashSet::open(std::span<const std::byte> section, DataKeeper keeper,
                                             std::string& error) {
    SectionReader in(section);
    const auto count = in.get<std::uint64_t>();
    const auto bucket_count = in.get<std::uint64_t>();
    // The shift is derived from the bucket count's trailing zeros, which works only for a power of
    // two.
    if (in.failed() || bucket_count == 0 || !std::has_single_bit(bucket_count) ||
        bucket_count > (std::uint64_t{1} << 32) || count > (std::uint64_t{1} << 32)) {
        error = "the English word set's sizes are out of range";
        return std::nullopt;
    }
    WordHashSet set;
    // 1024 buckets have 10 trailing zeros, so the shift is 54 and the top 10 bits pick the bucket.
    set.shift_ = 64 - static_cast<unsigned>(std::countr_zero(bucket_count));
    set.buckets_ = in.get_array<std::uint32_t>(bucket_count + 1);
    set.hashes_ = in.get_array<std::uint64_t>(count);
    if (!in.at_end()) {
        error = "the English word set does not fill its section";
        return std::nullopt;
    }
    set.keeper_ = std::move(keeper);
    return set;
}

WordHashSet WordHashSet::of(std::span<const std::string_view> words) {
    std::vector<std::uint64_t> hashes;
    hashes.reserve(words.size());
    for (std::string_view word : words) hashes.push_back(data_hash(word));
    OwnedData data = own_data(write_word_hash_set(std::move(hashes)));
    std::string error;
    return *open(data.bytes, data.keeper, error);
}

bool WordHashSet::contains(std::string_view word) const {
    // A default-constructed set has no bucket table, so this test must come before the lookup.
    if (hashes_.empty()) return false;
    const std::uint64_t hash = data_hash(word);
    const std::uint64_t bucket = bucket_of(hash, shift_);
    // open does not check the table's values. Clamping the end to the hash count, then the start
    // to the end, keeps the range within the hashes.
    const std::size_t last = std::min<std::size_t>(buckets_[bucket + 1], hashes_.size());
    const std::size_t first = std::min<std::size_t>(buckets_[bucket], last);
    return std::binary_search(hashes_.begin() + first, hashes_.begin() + last, hash);
}

bool WordHashSet::operator==(const WordHashSet& other) const {
    return std::equal(hashes_.begin(), hashes_.end(), other.hashes_.begin(), other.hashes_.end());
}

std::string write_word_hash_set(std::vector<std::uint64_t> hashes) {
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    const std::uint64_t bucket_count = bucket_count_for(hashes.size());
    const unsigned shift = 64 - static_cast<unsigned>(std::countr_zero(bucket_count));
    std::vector<std::uint32_t> buckets(bucket_count + 1, 0);
    // Each count goes one slot up, so the running sum below yields start positions: counts 2, 0,
    // 3, 1 are stored as 0, 2, 0, 3, 1 and become 0, 2, 2, 5, 6.
    for (const std::uint64_t hash : hashes) ++buckets[bucket_of(hash, shift) + 1];
    for (std::size_t b = 0; b < bucket_count; ++b) buckets[b + 1] += buckets[b];
    SectionWriter out;
    out.put(static_cast<std::uint64_t>(hashes.size()));
    out.put(bucket_count);
    out.put_array(buckets);
    out.put_array(hashes);
    return std::move(out.bytes());
}

}  // namespace tolva::engine
