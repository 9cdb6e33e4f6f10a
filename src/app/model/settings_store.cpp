/*
 * Answers typed reads from a cache that is filled on first use, and sends writes to the
 * preferences store. The readers share cached() and differ in how strictly they take a value and
 * what they return without one. Pause lengths are also clamped on reading and before formatting.
 */
#include "app/model/settings_store.h"

#include <charconv>
#include <cmath>

namespace tolva::app {

// The change handler captures this, so the object has to stay at one address while subscribed.
SettingsStore::SettingsStore(platform::PreferencesStore& defaults)
    : defaults_(defaults), storeChanges_(defaults.observeChanges([this] { reload(); })) {}

const std::optional<platform::PreferenceValue>& SettingsStore::cached(std::string_view key) const {
    auto found = cache_.find(key);
    // A missing key is cached too, as an empty optional, so it is not looked up again. The
    // returned reference lasts only until the entry is erased or the cache cleared.
    if (found == cache_.end()) found = cache_.emplace(std::string(key), defaults_.object(key)).first;
    return found->second;
}

bool SettingsStore::write(std::string_view key, const platform::PreferenceValue& value) {
    // Compared with the store itself, not the cache: another process may have changed the key.
    if (defaults_.object(key) == value) return true;
    const bool stored = defaults_.set(key, value);
    // Looked up only after the store's set, because a change notice during that call may run
    // reload() and would invalidate an earlier iterator. The entry goes even when the write
    // failed, so the next read asks the store.
    if (auto found = cache_.find(key); found != cache_.end()) cache_.erase(found);
    return stored;
}

bool SettingsStore::flag(std::string_view key, bool fallback) const {
    const auto& value = cached(key);
    if (!value) return fallback;
    return value->exactBool().value_or(fallback);
}

bool SettingsStore::boolValue(std::string_view key) const {
    const auto& value = cached(key);
    // Looser than flag(): any truthy value counts, and a missing one is false.
    return value && value->truthy();
}

std::optional<std::vector<std::string>> SettingsStore::stringArray(std::string_view key) const {
    const auto& value = cached(key);
    if (!value) return std::nullopt;
    return value->exactStrings();
}

bool SettingsStore::logTypedText() const { return flag(kLogTypedTextKey, false); }

bool SettingsStore::autoConvert() const { return flag(kAutoConvertKey, kDefaultAutoConvert); }

bool SettingsStore::pauseOnIdle() const { return flag(kPauseOnIdleKey, kDefaultPauseOnIdle); }

bool SettingsStore::switchToChineseIME() const { return flag(kSwitchToChineseIMEKey, kDefaultSwitchToChineseIME); }

double SettingsStore::pauseSeconds() const {
    const auto& value = cached(kPauseSecondsKey);
    double seconds = kDefaultPauseSeconds;
    if (value) seconds = value->exactDouble().value_or(kDefaultPauseSeconds);
    return clampPauseSeconds(seconds);
}

double SettingsStore::clampPauseSeconds(double seconds) {
    if (std::isnan(seconds)) return kMinimumPauseSeconds;
    // Raises 0.3 to 0.5 and keeps 0.7; there is no upper limit.
    return seconds > kMinimumPauseSeconds ? seconds : kMinimumPauseSeconds;
}

std::string SettingsStore::formatPauseSeconds(double seconds) {
    const double v = clampPauseSeconds(seconds);
    const double whole = std::round(v);  // halves away from zero
    // Fixed notation, independent of the process locale. Zero decimals write every digit of a whole
    // double, so lengths past the 64-bit integer range stay exact.
    const bool isWhole = std::fabs(v - whole) < 0.001;
    // The largest finite double has 309 digits before the point, so 400 characters hold any
    // result.
    char digits[400];
    // 1.9996 is within 0.001 of 2 and gives "2", while 0.7 keeps one decimal.
    auto written =
        std::to_chars(digits, digits + sizeof digits, isWhole ? whole : v, std::chars_format::fixed, isWhole ? 0 : 1);
    return std::string(digits, written.ptr) + " 秒";
}

bool SettingsStore::isSamePauseLength(double preset, double current) { return std::fabs(preset - current) < 0.001; }

}  // namespace tolva::app
