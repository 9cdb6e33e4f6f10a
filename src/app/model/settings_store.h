#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/preferences_store.h"
#include "util/observers.h"

namespace tolva::app {

// The user settings, as a typed layer over the per-user preferences store. Each key is read from the
// store at most once and then answered from a cache (the monitor reads settings on every key):
// the cache forgets a key when it is written through this object, everything when the store
// reports a change, and everything on reload(), which the shell calls on its 0.25 s pulse so that
// edits by another process are seen within a pulse. A write that would not change the stored value
// is not made.
class SettingsStore {
public:
    static constexpr std::string_view kAutoConvertKey = "tolva.autoConvert";
    static constexpr std::string_view kPauseOnIdleKey = "tolva.pauseOnIdle";
    static constexpr std::string_view kPauseSecondsKey = "tolva.pauseSeconds";
    static constexpr std::string_view kSwitchToChineseIMEKey = "tolva.switchToChineseIME";
    static constexpr std::string_view kExcludedBundleIDsKey = "tolva.excludedBundleIDs";
    static constexpr std::string_view kDidPromptAccessibilityKey = "tolva.didPromptAccessibility";
    static constexpr std::string_view kDidBootstrapLoginItemKey = "tolva.didBootstrapLoginItem";
    // Whether the event log and the status file may hold the typed text (off: only lengths).
    static constexpr std::string_view kLogTypedTextKey = "tolva.logTypedText";

    static constexpr bool kDefaultAutoConvert = true;
    static constexpr bool kDefaultPauseOnIdle = false;
    static constexpr double kDefaultPauseSeconds = 0.7;
    static constexpr bool kDefaultSwitchToChineseIME = true;
    // The shortest pause length read or stored; shorter ones are raised to it.
    static constexpr double kMinimumPauseSeconds = 0.5;

    // The pause lengths offered by the menus, the settings window and the status panel, in order.
    static constexpr std::array<double, 5> pauseSecondsPresets = {0.5, 0.7, 1.0, 1.5, 2.0};

    // `defaults` must outlive the store.
    explicit SettingsStore(platform::PreferencesStore& defaults);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A missing value, or one of another kind, reads as the default. A number counts as a flag only
    // when it is exactly 0 or 1, and as a pause length when it converts exactly to a double.
    bool autoConvert() const;
    bool pauseOnIdle() const;
    // At least kMinimumPauseSeconds; a stored not-a-number reads as kMinimumPauseSeconds.
    double pauseSeconds() const;
    bool switchToChineseIME() const;
    // Off unless stored as true.
    bool logTypedText() const;

    // The cached reads for the keys without a typed accessor (the exclusion list and the one-time
    // flags), with the rules of PreferencesStore::boolValue and stringArray.
    bool boolValue(std::string_view key) const;
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const;

    // The store itself. Reads through it bypass the cache.
    platform::PreferencesStore& defaults() const { return defaults_; }

    // Plain writes under a key, for the application's apply operations. They store the value as
    // given; raising a pause length is the caller's step (clampPauseSeconds). Writing the value the
    // key already holds succeeds without touching the store.
    bool setBool(std::string_view key, bool value) { return write(key, platform::PreferenceValue::boolean(value)); }
    bool setDouble(std::string_view key, double value) { return write(key, platform::PreferenceValue::real(value)); }
    bool setStringArray(std::string_view key, const std::vector<std::string>& values) {
        return write(key, platform::PreferenceValue::stringArray(values));
    }

    // Forgets every cached value.
    void reload() const { cache_.clear(); }

    // The larger of the value and kMinimumPauseSeconds; not-a-number gives kMinimumPauseSeconds.
    static double clampPauseSeconds(double seconds);
    // The text shown for a pause length: "1 秒" for whole numbers (within 0.001), else "0.7 秒".
    static std::string formatPauseSeconds(double seconds);
    // Whether a preset stands for the current pause length (they differ by less than 0.001).
    static bool isSamePauseLength(double preset, double current);

private:
    bool flag(std::string_view key, bool fallback) const;
    const std::optional<platform::PreferenceValue>& cached(std::string_view key) const;
    bool write(std::string_view key, const platform::PreferenceValue& value);

    platform::PreferencesStore& defaults_;
    mutable std::map<std::string, std::optional<platform::PreferenceValue>, std::less<>> cache_;
    util::Subscription storeChanges_;
};

}  // namespace tolva::app
