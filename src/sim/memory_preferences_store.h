#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/preferences_store.h"
#include "util/observers.h"

namespace tolva::sim {

// A preferences store held in memory, for tests and the simulated desktop. Values written here are
// seen by the next read at once, and every write or removal notifies the change observers.
class MemoryPreferencesStore final : public platform::PreferencesStore {
public:
    MemoryPreferencesStore() = default;

    std::optional<platform::PreferenceValue> object(std::string_view key) const override;
    bool set(std::string_view key, const platform::PreferenceValue& value) override;
    bool remove(std::string_view key) override;
    [[nodiscard]] util::Subscription observeChanges(std::function<void()> observer) override {
        return observers_.add(std::move(observer));
    }

    // Every key with its value, in key order.
    std::map<std::string, platform::PreferenceValue, std::less<>> snapshot() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::map<std::string, platform::PreferenceValue, std::less<>> values_;
    util::ObserverList<> observers_;
};

}  // namespace tolva::sim
