#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "util/observers.h"

namespace tolva::platform {

// One value of the per-user preferences store, with the kinds a property list holds.
class PreferenceValue {
public:
    using Array = std::vector<PreferenceValue>;
    enum class Kind { boolean, integer, real, text, array };

    static PreferenceValue boolean(bool value) { return PreferenceValue(value); }
    static PreferenceValue integer(std::int64_t value) { return PreferenceValue(value); }
    static PreferenceValue real(double value) { return PreferenceValue(value); }
    static PreferenceValue text(std::string value) { return PreferenceValue(std::move(value)); }
    static PreferenceValue array(Array values) { return PreferenceValue(std::move(values)); }
    static PreferenceValue stringArray(const std::vector<std::string>& values) {
        Array items;
        items.reserve(values.size());
        for (const auto& value : values) items.push_back(text(value));
        return array(std::move(items));
    }

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    const bool* ifBoolean() const { return std::get_if<bool>(&data_); }
    const std::int64_t* ifInteger() const { return std::get_if<std::int64_t>(&data_); }
    const double* ifReal() const { return std::get_if<double>(&data_); }
    const std::string* ifText() const { return std::get_if<std::string>(&data_); }
    const Array* ifArray() const { return std::get_if<Array>(&data_); }

    // The value as a flag when it is one exactly: a boolean, or a number equal to 0 or 1.
    std::optional<bool> exactBool() const {
        if (const bool* flag = ifBoolean()) return *flag;
        if (auto number = exactDouble(); number && (*number == 0.0 || *number == 1.0)) return *number == 1.0;
        return std::nullopt;
    }

    // The value as a double when it is a number that converts exactly (a boolean counts as 0 or 1,
    // as in a property list; an integer beyond 2^53 that would round does not count). Not-a-number
    // stored as a real is returned as it is.
    std::optional<double> exactDouble() const {
        if (const double* real = ifReal()) return *real;
        if (const bool* flag = ifBoolean()) return *flag ? 1.0 : 0.0;
        if (const std::int64_t* whole = ifInteger()) {
            const auto converted = static_cast<double>(*whole);
            // 2^63 itself is out of range for int64, so only compare values that convert back.
            if (converted < 9223372036854775808.0 && static_cast<std::int64_t>(converted) == *whole) return converted;
        }
        return std::nullopt;
    }

    // The value as a list of texts when it is an array holding only texts.
    std::optional<std::vector<std::string>> exactStrings() const {
        const Array* items = ifArray();
        if (items == nullptr) return std::nullopt;
        std::vector<std::string> texts;
        texts.reserve(items->size());
        for (const auto& item : *items) {
            const std::string* itemText = item.ifText();
            if (itemText == nullptr) return std::nullopt;
            texts.push_back(*itemText);
        }
        return texts;
    }

    // The loose truth value of the plain boolean read: numbers are true when not zero, texts when
    // they say "true", "yes" or "1" (any letter case); arrays are false.
    bool truthy() const {
        if (const bool* flag = ifBoolean()) return *flag;
        if (const std::int64_t* whole = ifInteger()) return *whole != 0;
        if (const double* real = ifReal()) return *real != 0.0 && !std::isnan(*real);
        if (const std::string* word = ifText()) {
            std::string lower;
            for (char c : *word) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
            return lower == "true" || lower == "yes" || lower == "1";
        }
        return false;
    }

    bool operator==(const PreferenceValue& other) const = default;

private:
    explicit PreferenceValue(bool value) : data_(value) {}
    explicit PreferenceValue(std::int64_t value) : data_(value) {}
    explicit PreferenceValue(double value) : data_(value) {}
    explicit PreferenceValue(std::string value) : data_(std::move(value)) {}
    explicit PreferenceValue(Array values) : data_(std::move(values)) {}

    // Alternatives in the order of Kind.
    std::variant<bool, std::int64_t, double, std::string, Array> data_;
};

// The per-user preferences store: one value per key, shared by everything in the application.
// Every read reflects the latest state, including changes made by another process since the
// last access. Writes report whether the value was stored; an in-memory store never fails.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    // The value under the key, or nothing when the key is absent (or holds a value of a kind
    // outside PreferenceValue).
    virtual std::optional<PreferenceValue> object(std::string_view key) const = 0;
    virtual bool set(std::string_view key, const PreferenceValue& value) = 0;
    // Removing an absent key succeeds.
    virtual bool remove(std::string_view key) = 0;

    // Calls the observer after a value changed through this object. A store that cannot tell gives
    // an empty subscription; its readers must ask again from time to time.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): by value for the stores that keep it
    [[nodiscard]] virtual util::Subscription observeChanges(std::function<void()> observer) {
        (void)observer;
        return {};
    }

    // The plain boolean read: false when the key is absent, else the value's loose truth.
    bool boolValue(std::string_view key) const {
        auto value = object(key);
        return value && value->truthy();
    }
    // The string-array read: nothing unless the value is an array of texts.
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const {
        auto value = object(key);
        if (!value) return std::nullopt;
        return value->exactStrings();
    }

    bool setBool(std::string_view key, bool value) { return set(key, PreferenceValue::boolean(value)); }
    bool setDouble(std::string_view key, double value) { return set(key, PreferenceValue::real(value)); }
    bool setStringArray(std::string_view key, const std::vector<std::string>& values) {
        return set(key, PreferenceValue::stringArray(values));
    }

protected:
    PreferencesStore() = default;
    PreferencesStore(const PreferencesStore&) = default;
    PreferencesStore& operator=(const PreferencesStore&) = default;
};

}  // namespace tolva::platform
