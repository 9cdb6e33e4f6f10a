#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/bulk_allocator.h"
#include "engine/data_hash.h"

// Hash tables keyed by text, laid out flat: the key bytes of all entries in
// one character array, the entries in insertion order in another, and an
// open-addressing index over them. A table of a quarter of a million words
// is a few arrays instead of a quarter of a million heap nodes. Lookups take
// a std::string_view; keys are handed out as std::string_view.
namespace tolva::engine {

// Where a key's bytes sit in its table's key array. Offsets rather than
// pointers: a table can be copied, grown or read from a compiled-in image
// without fixing up its entries.
struct StringKeyRef {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

template <typename Value>
struct StringTableEntry {
    StringKeyRef key;
    Value second;
};

// An open-addressing slot: the entry it holds and the low bits of its key's hash.
struct StringTableSlot {
    std::uint32_t entry = 0;  // entry index + 1; 0 marks a free slot
    std::uint32_t hash = 0;
};

namespace detail {
struct NoValue {};
template <typename Entry>
struct MappedType {
    using type = NoValue;
};
template <typename Value>
struct MappedType<StringTableEntry<Value>> {
    using type = Value;
};
}  // namespace detail

// Entry is StringKeyRef for a set, StringTableEntry<Value> for a map. A table
// either owns its arrays or borrows arrays that outlive it (see borrowing());
// a borrowed table copies them into arrays of its own before its first change.
template <typename Entry>
class FlatStringTable {
    static constexpr bool is_set = std::is_same_v<Entry, StringKeyRef>;

public:
    using value_type = Entry;
    using key_type = std::string_view;
    using mapped_type = typename detail::MappedType<Entry>::type;
    using iterator = Entry*;
    using const_iterator = const Entry*;
    using size_type = std::size_t;
    using Slot = StringTableSlot;

    // The three arrays a table reads: entries in insertion order, the slots
    // over them and the key bytes.
    struct Arrays {
        std::span<const Entry> entries;
        std::span<const Slot> slots;
        std::string_view chars;
    };

    FlatStringTable() = default;
    FlatStringTable(const FlatStringTable& other)
        : entries_(other.entries_), slots_(other.slots_), chars_(other.chars_), borrowed_(other.borrowed_) {
        if (borrowed_) {
            view_ = other.view_;
        } else {
            sync();
        }
    }
    FlatStringTable(FlatStringTable&& other) noexcept
        : entries_(std::move(other.entries_)),
          slots_(std::move(other.slots_)),
          chars_(std::move(other.chars_)),
          view_(other.view_),
          borrowed_(other.borrowed_) {
        other.reset();
    }
    FlatStringTable& operator=(const FlatStringTable& other) {
        if (this != &other) *this = FlatStringTable(other);
        return *this;
    }
    FlatStringTable& operator=(FlatStringTable&& other) noexcept {
        if (this != &other) {
            entries_ = std::move(other.entries_);
            slots_ = std::move(other.slots_);
            chars_ = std::move(other.chars_);
            view_ = other.view_;
            borrowed_ = other.borrowed_;
            other.reset();
        }
        return *this;
    }
    ~FlatStringTable() = default;

    FlatStringTable(std::initializer_list<std::string_view> keys) requires is_set {
        for (std::string_view key : keys) insert(key);
    }

    FlatStringTable(std::initializer_list<std::pair<std::string_view, mapped_type>> items) requires(!is_set) {
        for (const auto& item : items) insert_or_assign(item.first, item.second);
    }

    // A table over arrays that stay valid and unchanged for as long as the
    // table or any copy of it is used, laid out as arrays() hands them out.
    static FlatStringTable borrowing(const Arrays& arrays) {
        FlatStringTable table;
        table.view_ = arrays;
        table.borrowed_ = true;
        return table;
    }
    Arrays arrays() const { return view_; }

    std::size_t size() const { return view_.entries.size(); }
    bool empty() const { return view_.entries.empty(); }
    iterator begin() {
        thaw();
        return entries_.data();
    }
    iterator end() {
        thaw();
        return entries_.data() + entries_.size();
    }
    const_iterator begin() const { return view_.entries.data(); }
    const_iterator end() const { return view_.entries.data() + view_.entries.size(); }

    // The key of an entry of this table.
    std::string_view key(const Entry& entry) const { return key_in(view_.chars.data(), entry); }

    void clear() { reset(); }

    // Room for `count` entries whose keys hold `key_bytes` bytes in total.
    void reserve(std::size_t count, std::size_t key_bytes = 0) {
        thaw();
        entries_.reserve(count);
        if (slot_count_for(count) > slots_.size()) rehash(slot_count_for(count));
        chars_.reserve(key_bytes);
        sync();
    }

    iterator find(std::string_view key) {
        const std::size_t index = lookup(key, hash(key));
        return index == npos ? end() : begin() + index;
    }
    const_iterator find(std::string_view key) const {
        const std::size_t index = lookup(key, hash(key));
        return index == npos ? end() : begin() + index;
    }
    bool contains(std::string_view key) const { return lookup(key, hash(key)) != npos; }
    std::size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }

    // Starts loading the slot where `key` would be found and returns the
    // key's hash, for an emplace_hashed a little later: bulk inserts overlap
    // their memory accesses this way.
    std::size_t prefetch(std::string_view key) const {
        const std::size_t h = hash(key);
        if (!view_.slots.empty()) __builtin_prefetch(&view_.slots[h & (view_.slots.size() - 1)]);
        return h;
    }

    // Adds the key (with a value built from `args` in a map) unless present.
    template <typename... Args>
    std::pair<iterator, bool> emplace(std::string_view key, Args&&... args) {
        return emplace_hashed(key, hash(key), std::forward<Args>(args)...);
    }
    // The same with the key's hash from prefetch().
    template <typename... Args>
    std::pair<iterator, bool> emplace_hashed(std::string_view key, std::size_t h, Args&&... args) {
        thaw();
        if (const std::size_t index = lookup(key, h); index != npos) return {entries_.data() + index, false};
        const std::size_t added = append(key, h, std::forward<Args>(args)...);  // may move the entries
        return {entries_.data() + added, true};
    }
    template <typename... Args>
    std::pair<iterator, bool> try_emplace(std::string_view key, Args&&... args) {
        return emplace(key, std::forward<Args>(args)...);
    }
    std::pair<iterator, bool> insert(std::string_view key) requires is_set { return emplace(key); }

    template <typename Value>
    std::pair<iterator, bool> insert_or_assign(std::string_view key, Value&& value) requires(!is_set) {
        auto [at, added] = emplace(key, std::forward<Value>(value));
        if (!added) at->second = std::forward<Value>(value);
        return {at, added};
    }

    auto& operator[](std::string_view key) requires(!is_set) { return emplace(key).first->second; }
    auto& at(std::string_view key) requires(!is_set) {
        const auto found = find(key);
        if (found == end()) throw std::out_of_range("no such key");
        return found->second;
    }
    const auto& at(std::string_view key) const requires(!is_set) {
        const auto found = find(key);
        if (found == end()) throw std::out_of_range("no such key");
        return found->second;
    }

    // Same keys (and values), whatever the insertion order.
    bool operator==(const FlatStringTable& other) const {
        if (size() != other.size()) return false;
        return std::all_of(begin(), end(), [&](const Entry& entry) {
            const auto found = other.find(key(entry));
            if (found == other.end()) return false;
            if constexpr (is_set) {
                return true;
            } else {
                return found->second == entry.second;
            }
        });
    }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The key of `entry` in the key bytes starting at `chars`.
    static std::string_view key_in(const char* chars, const Entry& entry) {
        StringKeyRef ref;
        if constexpr (is_set) {
            ref = entry;
        } else {
            ref = entry.key;
        }
        return ref.size == 0 ? std::string_view() : std::string_view(chars + ref.offset, ref.size);
    }

    static std::size_t hash(std::string_view key) { return data_hash(key); }

    // Power of two with the load at most 3/4.
    static std::size_t slot_count_for(std::size_t count) {
        std::size_t slots = 16;
        while (slots / 4 * 3 < count) slots *= 2;
        return slots;
    }

    std::size_t lookup(std::string_view key, std::size_t h) const {
        const std::span<const Slot> slots = view_.slots;
        if (slots.empty()) return npos;
        const std::size_t mask = slots.size() - 1;
        const auto tag = static_cast<std::uint32_t>(h);
        for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
            const Slot& s = slots[slot];
            if (s.entry == 0) return npos;
            if (s.hash == tag && this->key(view_.entries[s.entry - 1]) == key) return s.entry - 1;
        }
    }

    void place(std::size_t entry, std::size_t h) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = h & mask;
        while (slots_[slot].entry != 0) slot = (slot + 1) & mask;
        slots_[slot] = Slot{static_cast<std::uint32_t>(entry + 1), static_cast<std::uint32_t>(h)};
    }

    void rehash(std::size_t slot_count) {
        slots_.assign(slot_count, Slot{});
        for (std::size_t i = 0; i < entries_.size(); ++i) place(i, hash(key_in(chars_.data(), entries_[i])));
    }

    template <typename... Args>
    std::size_t append(std::string_view key, std::size_t h, Args&&... args) {
        if (chars_.size() + key.size() > std::numeric_limits<std::uint32_t>::max() ||
            entries_.size() >= std::numeric_limits<std::uint32_t>::max() / 2) {
            throw std::length_error("string table too large");
        }
        StringKeyRef ref;
        if (!key.empty()) {
            ref = StringKeyRef{static_cast<std::uint32_t>(chars_.size()), static_cast<std::uint32_t>(key.size())};
            chars_.insert(chars_.end(), key.begin(), key.end());
        }
        if constexpr (is_set) {
            entries_.push_back(ref);
        } else {
            entries_.push_back(Entry{ref, mapped_type(std::forward<Args>(args)...)});
        }
        const std::size_t index = entries_.size() - 1;
        if (slot_count_for(entries_.size()) > slots_.size()) {
            rehash(slot_count_for(entries_.size()));
        } else {
            place(index, h);
        }
        sync();
        return index;
    }

    // Points the views at the owned arrays.
    void sync() { view_ = Arrays{entries_, slots_, std::string_view(chars_.data(), chars_.size())}; }

    // Before a change: a borrowed table takes copies of the arrays it reads.
    void thaw() {
        if (!borrowed_) return;
        entries_.assign(view_.entries.begin(), view_.entries.end());
        slots_.assign(view_.slots.begin(), view_.slots.end());
        chars_.assign(view_.chars.begin(), view_.chars.end());
        borrowed_ = false;
        sync();
    }

    void reset() {
        entries_.clear();
        slots_.clear();
        chars_.clear();
        borrowed_ = false;
        sync();
    }

    std::vector<Entry, BulkAllocator<Entry>> entries_;
    std::vector<Slot, BulkAllocator<Slot>> slots_;
    std::vector<char, BulkAllocator<char>> chars_;
    // What lookups read: the arrays above, or borrowed ones.
    Arrays view_;
    bool borrowed_ = false;
};

}  // namespace tolva::engine
