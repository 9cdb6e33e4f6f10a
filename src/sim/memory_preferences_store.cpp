/*
 * Keeps preference values in a map guarded by one mutex, and notifies observers after each write,
 * removal or clear.
 */
#include "sim/memory_preferences_store.h"

namespace tolva::sim {

std::optional<platform::PreferenceValue> MemoryPreferencesStore::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

bool MemoryPreferencesStore::set(std::string_view key, const platform::PreferenceValue& value) {
    {
        std::lock_guard lock(mutex_);
        values_.insert_or_assign(std::string(key), value);
    }
    // Comes after the inner block has released the mutex: it isn't recursive, so an observer
    // called from here that reads the store would otherwise block on it.
    observers_.notify();
    return true;
}

bool MemoryPreferencesStore::remove(std::string_view key) {
    {
        std::lock_guard lock(mutex_);
        auto found = values_.find(key);
        if (found != values_.end()) values_.erase(found);
    }
    // Observers are notified even when the key was absent.
    observers_.notify();
    return true;
}

std::map<std::string, platform::PreferenceValue, std::less<>> MemoryPreferencesStore::snapshot() const {
    std::lock_guard lock(mutex_);
    return values_;
}

void MemoryPreferencesStore::clear() {
    {
        std::lock_guard lock(mutex_);
        values_.clear();
    }
    observers_.notify();
}

}  // namespace tolva::sim
