/*
 * Writes a set of byte-string keys with optional integers as one hash-table section, and answers
 * lookups straight from such a section. The writer sorts keys by bucket, so that a bucket is a run
 * of neighbouring indexes, and the reader hashes a key the same way to find that run. Both sides
 * must agree on the hash, the bucket mask, the order of the arrays and the values that stand for
 * "none"; a change to one needs the same change in the other.
 */
#include "engine/key_table.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "engine/data_hash.h"
#include "engine/section_io.h"

namespace tolva::engine {
namespace {

// These stand for a missing value in the 4-byte and 8-byte value arrays. absent32 is also the
// bound that keeps key counts within 32-bit indexes.
constexpr std::uint32_t absent32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t absent64 = std::numeric_limits<std::int64_t>::min();

// The bucket of every key, and the bytes of all keys together in `char_count`.
template <typename Entries>
std::vector<std::uint64_t> buckets_of(const Entries& entries, std::uint64_t bucket_count, std::size_t& char_count) {
    std::vector<std::uint64_t> buckets;
    buckets.reserve(entries.size());
    for (const auto& entry : entries) {
        if (entry.key.size() > KeyTable::max_key_size) {
            throw std::length_error("a word text or key of more than 255 bytes");
        }
        // The mask takes the hash modulo a power of two: with 8 buckets, a hash of 29 gives 29 & 7
        // = 5. find() must pick the same bucket.
        buckets.push_back(data_hash(entry.key) & (bucket_count - 1));
        char_count += entry.key.size();
    }
    return buckets;
}

// How a table stores its values: their width (0 when no key has one) and
// whether some key has none.
struct ValueForm {
    std::uint64_t width = 0;
    bool any_absent = false;
};

template <typename Entries>
ValueForm value_form_of(const Entries& entries) {
    bool any_value = false;
    bool any_absent = false;
    bool narrow = true;
    for (const auto& entry : entries) {
        any_value = any_value || entry.value.has_value();
        any_absent = any_absent || !entry.value.has_value();
        // A 4-byte array holds 0 to 0xFFFFFFFE, since 0xFFFFFFFF means absent. One value outside
        // that range, such as -1, widens the array for the whole table.
        narrow = narrow && (!entry.value || (*entry.value >= 0 && *entry.value < absent32));
    }
    const ValueForm form{!any_value ? 0u : narrow ? 4u : 8u, any_absent};
    for (const auto& entry : entries) {
        // The smallest i64 is an ordinary value while every key has one; beside a key without a
        // value, the two could not be told apart when read back.
        if (form.width == 8 && any_absent && entry.value == absent64) {
            throw std::length_error("key table value out of range");
        }
    }
    return form;
}

// About two keys per bucket.
std::uint64_t bucket_count_for(std::size_t count) { return std::bit_ceil(std::max<std::size_t>(count / 2, 1)); }

}  // namespace

std::optional<KeyTable> KeyTable::open(std::span<const std::byte> section, DataKeeper keeper, std::string& error) {
    SectionReader in(section);
    const auto count = in.get<std::uint64_t>();
    const auto bucket_count = in.get<std::uint64_t>();
    const auto char_count = in.get<std::uint64_t>();
    const auto value_width = in.get<std::uint64_t>();
    const auto may_be_absent = in.get<std::uint64_t>();
    // The limit of 2^32 buckets keeps bucket_count + 1 below from wrapping, and the mask works
    // only for a non-zero power of two.
    if (in.failed() || count >= absent32 || bucket_count == 0 || !std::has_single_bit(bucket_count) ||
        bucket_count > (std::uint64_t{1} << 32) || char_count >= absent32 ||
        (value_width != 0 && value_width != 4 && value_width != 8) || may_be_absent > 1) {
        error = "a key table's sizes are out of range";
        return std::nullopt;
    }
    KeyTable table;
    table.count_ = count;
    table.mask_ = bucket_count - 1;
    // The extra element is the end of the last bucket, so find() can read bucket + 1 for every
    // bucket.
    table.buckets_ = in.get_array<std::uint32_t>(bucket_count + 1);
    table.places_ = in.get_array<std::uint32_t>(count);
    const std::span<const char> chars = in.get_array<char>(char_count);
    table.chars_ = std::string_view(chars.data(), chars.size());
    if (value_width == 4) table.values32_ = in.get_array<std::uint32_t>(count);
    if (value_width == 8) table.values64_ = in.get_array<std::int64_t>(count);
    table.may_be_absent_ = may_be_absent == 1;
    if (!in.at_end()) {
        error = "a key table does not fill its section";
        return std::nullopt;
    }
    table.section_ = section;
    table.keeper_ = std::move(keeper);
    return table;
}

std::optional<std::uint32_t> KeyTable::find(std::string_view key) const {
    // A default-constructed table has no buckets at all, so this must come before the first read
    // of buckets_.
    if (count_ == 0) return std::nullopt;
    const std::uint64_t bucket = data_hash(key) & mask_;
    // Clamped to count_, so that a damaged bucket end cannot lead past places_. A begin at or
    // after the end makes an empty bucket.
    const auto last = static_cast<std::uint32_t>(std::min<std::uint64_t>(buckets_[bucket + 1], count_));
    for (std::uint32_t k = buckets_[bucket]; k < last; ++k) {
        // Sizes first: they sit next to each other, the bytes do not.
        if ((places_[k] & max_key_size) != key.size()) continue;
        // key(k) is empty when the place points outside the key bytes, so the size is compared
        // again here.
        const std::string_view candidate = this->key(k);
        if (candidate.size() == key.size() && candidate == key) return k;
    }
    return std::nullopt;
}

// A table of width 0 has neither array and falls through to nothing. The absent marks count only
// when the section says values may be absent.
std::optional<std::int64_t> KeyTable::value(std::uint32_t index) const {
    if (index >= count_) return std::nullopt;
    if (!values32_.empty()) {
        const std::uint32_t v = values32_[index];
        if (may_be_absent_ && v == absent32) return std::nullopt;
        return v;
    }
    if (!values64_.empty()) {
        const std::int64_t v = values64_[index];
        if (may_be_absent_ && v == absent64) return std::nullopt;
        return v;
    }
    return std::nullopt;
}

// Indexes depend on the bucket layout, so keys are looked up rather than compared by position. As
// keys are distinct and the counts equal, one direction is enough.
bool KeyTable::operator==(const KeyTable& other) const {
    if (count_ != other.count_) return false;
    for (std::uint32_t k = 0; k < count_; ++k) {
        const auto found = other.find(key(k));
        if (!found || other.value(*found) != value(k)) return false;
    }
    return true;
}

std::string KeyTableWriter::write(std::vector<std::uint32_t>* placed) const {
    const std::size_t count = entries_.size();
    // Ten keys give 10 / 2 = 5, rounded up to 8 buckets.
    const std::uint64_t bucket_count = bucket_count_for(count);
    std::size_t char_count = 0;
    const std::vector<std::uint64_t> bucket_of = buckets_of(entries_, bucket_count, char_count);
    // A key's begin has 24 bits in its place, hence the bound on key bytes.
    if (count >= absent32 || char_count >= KeyTable::max_key_bytes) throw std::length_error("key table too large");
    const ValueForm form = value_form_of(entries_);
    const std::uint64_t value_width = form.width;
    const bool any_absent = form.any_absent;
    const bool any_value = value_width != 0;

    // Keys by bucket, and within a bucket by their bytes; their bytes in the
    // order of adding.
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    // Sorting by bucket makes each bucket contiguous; the tie-break on bytes makes the indexes
    // independent of the order of adding.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (bucket_of[a] != bucket_of[b]) return bucket_of[a] < bucket_of[b];
        return entries_[a].key < entries_[b].key;
    });
    std::vector<std::uint32_t> buckets(bucket_count + 1, 0);
    // Counts go one slot late so that the running sum yields begins. Keys in buckets 1, 0, 1, 1
    // count as 0, 1, 3 and sum to 0, 1, 4: bucket 0 is index 0, bucket 1 is 1 to 3.
    for (std::size_t k = 0; k < count; ++k) ++buckets[bucket_of[k] + 1];
    std::partial_sum(buckets.begin(), buckets.end(), buckets.begin());
    std::string chars;
    chars.reserve(char_count);
    std::vector<std::uint32_t> begins(count);
    for (std::size_t k = 0; k < count; ++k) {
        begins[k] = static_cast<std::uint32_t>(chars.size());
        chars += entries_[k].key;
    }
    std::vector<std::uint32_t> places;
    places.reserve(count);
    std::vector<std::uint32_t> values32;
    std::vector<std::int64_t> values64;
    if (placed != nullptr) placed->assign(count, 0);
    for (std::size_t at = 0; at < count; ++at) {
        const Entry& entry = entries_[order[at]];
        // order maps table index to adding order; placed is its inverse.
        if (placed != nullptr) (*placed)[order[at]] = static_cast<std::uint32_t>(at);
        // A key of 3 bytes beginning at 5 is stored as 5 * 256 + 3 = 1283.
        places.push_back(begins[order[at]] << KeyTable::size_bits | static_cast<std::uint32_t>(entry.key.size()));
        if (value_width == 4) values32.push_back(entry.value ? static_cast<std::uint32_t>(*entry.value) : absent32);
        if (value_width == 8) values64.push_back(entry.value ? *entry.value : absent64);
    }

    SectionWriter out;
    out.put(static_cast<std::uint64_t>(count));
    out.put(bucket_count);
    out.put(static_cast<std::uint64_t>(chars.size()));
    out.put(value_width);
    // With no values stored the flag stays 0, as width 0 already says that no key has one.
    out.put(static_cast<std::uint64_t>(any_value && any_absent ? 1 : 0));
    out.put_array(buckets);
    out.put_array(places);
    out.put_array(std::span<const char>(chars.data(), chars.size()));
    if (value_width == 4) out.put_array(values32);
    if (value_width == 8) out.put_array(values64);
    return std::move(out.bytes());
}

// The keeper goes into the table together with the bytes its spans read. The std::length_error of
// write() passes through to the caller.
KeyTable own_key_table(const KeyTableWriter& writer) {
    OwnedData data = own_data(writer.write());
    std::string error;
    return *KeyTable::open(data.bytes, data.keeper, error);
}

}  // namespace tolva::engine
