#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/bulk_allocator.h"

// Hash tables keyed by text, laid out flat: the key bytes of all entries in
// one character array, the entries in insertion order in another, and an
// open-addressing index over them. A table of a quarter of a million words
// is a few arrays instead of a quarter of a million heap nodes. Lookups take
// a std::string_view; keys are handed out as std::string_view.
namespace tolva::engine {

template <typename Value>
struct StringTableEntry {
    std::string_view first;
    Value second;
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

// Entry is std::string_view for a set, StringTableEntry<Value> for a map.
template <typename Entry>
class FlatStringTable {
    static constexpr bool is_set = std::is_same_v<Entry, std::string_view>;

public:
    using value_type = Entry;
    using key_type = std::string_view;
    using mapped_type = typename detail::MappedType<Entry>::type;
    using iterator = Entry*;
    using const_iterator = const Entry*;
    using size_type = std::size_t;

    FlatStringTable() = default;
    FlatStringTable(const FlatStringTable& other)
        : entries_(other.entries_), slots_(other.slots_), chars_(other.chars_) {
        rebase(other.chars_.data());
    }
    FlatStringTable(FlatStringTable&&) noexcept = default;
    FlatStringTable& operator=(const FlatStringTable& other) {
        if (this != &other) *this = FlatStringTable(other);
        return *this;
    }
    FlatStringTable& operator=(FlatStringTable&&) noexcept = default;
    ~FlatStringTable() = default;

    FlatStringTable(std::initializer_list<std::string_view> keys)
        requires is_set
    {
        for (std::string_view key : keys) insert(key);
    }

    FlatStringTable(std::initializer_list<std::pair<std::string_view, mapped_type>> items)
        requires(!is_set)
    {
        for (const auto& item : items) insert_or_assign(item.first, item.second);
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    iterator begin() { return entries_.data(); }
    iterator end() { return entries_.data() + entries_.size(); }
    const_iterator begin() const { return entries_.data(); }
    const_iterator end() const { return entries_.data() + entries_.size(); }

    void clear() {
        entries_.clear();
        slots_.clear();
        chars_.clear();
    }

    // Room for `count` entries whose keys hold `key_bytes` bytes in total.
    void reserve(std::size_t count, std::size_t key_bytes = 0) {
        entries_.reserve(count);
        if (slot_count_for(count) > slots_.size()) rehash(slot_count_for(count));
        if (key_bytes > chars_.capacity()) grow_chars(key_bytes);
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
        if (!slots_.empty()) __builtin_prefetch(&slots_[h & (slots_.size() - 1)]);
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
        if (const std::size_t index = lookup(key, h); index != npos) return {begin() + index, false};
        const std::size_t added = append(key, h, std::forward<Args>(args)...);  // may move the entries
        return {begin() + added, true};
    }
    template <typename... Args>
    std::pair<iterator, bool> try_emplace(std::string_view key, Args&&... args) {
        return emplace(key, std::forward<Args>(args)...);
    }
    std::pair<iterator, bool> insert(std::string_view key)
        requires is_set
    {
        return emplace(key);
    }

    template <typename Value>
    std::pair<iterator, bool> insert_or_assign(std::string_view key, Value&& value)
        requires(!is_set)
    {
        auto [at, added] = emplace(key, std::forward<Value>(value));
        if (!added) at->second = std::forward<Value>(value);
        return {at, added};
    }

    auto& operator[](std::string_view key)
        requires(!is_set)
    {
        return emplace(key).first->second;
    }
    auto& at(std::string_view key)
        requires(!is_set)
    {
        const auto found = find(key);
        if (found == end()) throw std::out_of_range("no such key");
        return found->second;
    }
    const auto& at(std::string_view key) const
        requires(!is_set)
    {
        const auto found = find(key);
        if (found == end()) throw std::out_of_range("no such key");
        return found->second;
    }

    // Same keys (and values), whatever the insertion order.
    bool operator==(const FlatStringTable& other) const {
        if (size() != other.size()) return false;
        return std::all_of(begin(), end(), [&](const Entry& entry) {
            const auto found = other.find(key_of(entry));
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

    struct Slot {
        std::uint32_t entry = 0;  // entry index + 1; 0 marks a free slot
        std::uint32_t hash = 0;   // low bits of the key's hash
    };

    static std::string_view key_of(const Entry& entry) {
        if constexpr (is_set) {
            return entry;
        } else {
            return entry.first;
        }
    }
    static void set_key(Entry& entry, std::string_view key) {
        if constexpr (is_set) {
            entry = key;
        } else {
            entry.first = key;
        }
    }

    static std::size_t hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

    // Power of two with the load at most 3/4.
    static std::size_t slot_count_for(std::size_t count) {
        std::size_t slots = 16;
        while (slots / 4 * 3 < count) slots *= 2;
        return slots;
    }

    std::size_t lookup(std::string_view key, std::size_t h) const {
        if (slots_.empty()) return npos;
        const std::size_t mask = slots_.size() - 1;
        const auto tag = static_cast<std::uint32_t>(h);
        for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
            const Slot& s = slots_[slot];
            if (s.entry == 0) return npos;
            if (s.hash == tag && key_of(entries_[s.entry - 1]) == key) return s.entry - 1;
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
        for (std::size_t i = 0; i < entries_.size(); ++i) place(i, hash(key_of(entries_[i])));
    }

    // Moves the key bytes to a larger array and points every key at the new copy.
    void grow_chars(std::size_t capacity) {
        std::vector<char, BulkAllocator<char>> grown;
        grown.reserve(capacity);
        grown.assign(chars_.begin(), chars_.end());
        const char* old_base = chars_.data();
        for (Entry& entry : entries_) {
            const std::string_view key = key_of(entry);
            if (!key.empty()) set_key(entry, std::string_view(grown.data() + (key.data() - old_base), key.size()));
        }
        chars_.swap(grown);
    }

    // After copying from a table whose key bytes started at `old_base`.
    void rebase(const char* old_base) {
        for (Entry& entry : entries_) {
            const std::string_view key = key_of(entry);
            if (!key.empty()) set_key(entry, std::string_view(chars_.data() + (key.data() - old_base), key.size()));
        }
    }

    template <typename... Args>
    std::size_t append(std::string_view key, std::size_t h, Args&&... args) {
        std::string_view stored;
        if (!key.empty()) {
            if (chars_.size() + key.size() > chars_.capacity()) {
                grow_chars(std::max({chars_.capacity() * 2, chars_.size() + key.size(), std::size_t{256}}));
            }
            const std::size_t offset = chars_.size();
            chars_.insert(chars_.end(), key.begin(), key.end());
            stored = std::string_view(chars_.data() + offset, key.size());
        }
        if constexpr (is_set) {
            entries_.push_back(stored);
        } else {
            entries_.push_back(Entry{stored, mapped_type(std::forward<Args>(args)...)});
        }
        const std::size_t index = entries_.size() - 1;
        if (slot_count_for(entries_.size()) > slots_.size()) {
            rehash(slot_count_for(entries_.size()));
        } else {
            place(index, h);
        }
        return index;
    }

    std::vector<Entry, BulkAllocator<Entry>> entries_;
    std::vector<Slot, BulkAllocator<Slot>> slots_;
    std::vector<char, BulkAllocator<char>> chars_;
};

}  // namespace tolva::engine
