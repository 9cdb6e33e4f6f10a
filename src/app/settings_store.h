#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/preferences_store.h"

namespace tolva::app {

// The user settings, as a thin typed layer over the per-user preferences store. Nothing is cached:
// every accessor reads the store afresh, so a value written by any path (or by another process)
// is seen by the next read.
class SettingsStore {
public:
    static constexpr std::string_view kAutoConvertKey = "tolva.autoConvert";
    static constexpr std::string_view kPauseOnIdleKey = "tolva.pauseOnIdle";
    static constexpr std::string_view kPauseSecondsKey = "tolva.pauseSeconds";
    static constexpr std::string_view kSwitchToChineseIMEKey = "tolva.switchToChineseIME";
    static constexpr std::string_view kExcludedBundleIDsKey = "tolva.excludedBundleIDs";
    static constexpr std::string_view kDidPromptAccessibilityKey = "tolva.didPromptAccessibility";
    static constexpr std::string_view kDidBootstrapLoginItemKey = "tolva.didBootstrapLoginItem";

    static constexpr bool kDefaultAutoConvert = true;
    static constexpr bool kDefaultPauseOnIdle = false;
    static constexpr double kDefaultPauseSeconds = 0.7;
    static constexpr bool kDefaultSwitchToChineseIME = true;
    // The shortest pause length read or stored; shorter ones are raised to it.
    static constexpr double kMinimumPauseSeconds = 0.5;

    // The pause lengths offered by the menus, the settings window and the status panel, in order.
    static constexpr std::array<double, 5> pauseSecondsPresets = {0.5, 0.7, 1.0, 1.5, 2.0};

    // `defaults` must outlive the store.
    explicit SettingsStore(platform::PreferencesStore& defaults) : defaults_(defaults) {}

    // A missing value, or one of another kind, reads as the default. A number counts as a flag only
    // when it is exactly 0 or 1, and as a pause length when it converts exactly to a double.
    bool autoConvert() const;
    bool pauseOnIdle() const;
    // At least kMinimumPauseSeconds; a stored not-a-number reads as kMinimumPauseSeconds.
    double pauseSeconds() const;
    bool switchToChineseIME() const;

    // The store itself, for the keys without a typed accessor (the exclusion list and the two
    // one-time flags) and for the writes below.
    platform::PreferencesStore& defaults() const { return defaults_; }

    // Plain writes under a key, for the application's apply operations. They store the value as
    // given; raising a pause length is the caller's step (clampPauseSeconds).
    bool setBool(std::string_view key, bool value) { return defaults_.setBool(key, value); }
    bool setDouble(std::string_view key, double value) { return defaults_.setDouble(key, value); }
    bool setStringArray(std::string_view key, const std::vector<std::string>& values) {
        return defaults_.setStringArray(key, values);
    }

    // The larger of the value and kMinimumPauseSeconds; not-a-number gives kMinimumPauseSeconds.
    static double clampPauseSeconds(double seconds);
    // The text shown for a pause length: "1 秒" for whole numbers (within 0.001), else "0.7 秒".
    static std::string formatPauseSeconds(double seconds);
    // Whether a preset stands for the current pause length (they differ by less than 0.001).
    static bool isSamePauseLength(double preset, double current);

private:
    bool flag(std::string_view key, bool fallback) const;

    platform::PreferencesStore& defaults_;
};

}  // namespace tolva::app
