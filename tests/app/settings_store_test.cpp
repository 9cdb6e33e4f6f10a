/*
 * Checks how SettingsStore turns loosely typed stored values into settings, and what it writes
 * back. Tables of stored values pin the reading rules: a value of an unfit type gives the default,
 * and a pause length is raised to at least 0.5 s. The later tests are about freshness: over a
 * MemoryPreferencesStore every outside change is seen at once, while over a store that cannot
 * report changes a key is read once and kept until it is written through the settings or reload()
 * is called.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/settings_store.h"
#include "sim/memory_preferences_store.h"

namespace {

using tolva::app::SettingsStore;
using tolva::platform::PreferenceValue;
using tolva::sim::MemoryPreferencesStore;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity equals itself, so it can stand as an expected result in the tables; NaN does not, and
// is used as input alone.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(SettingsStore, EmptyStoreReadsTheDefaults) {
    MemoryPreferencesStore defaults;
    SettingsStore settings(defaults);
    EXPECT_TRUE(settings.autoConvert());
    EXPECT_FALSE(settings.pauseOnIdle());
    EXPECT_DOUBLE_EQ(settings.pauseSeconds(), 0.7);
    EXPECT_TRUE(settings.switchToChineseIME());
    // Nothing, as opposed to an empty list: the reader can tell "never stored" from "stored, with
    // no entries".
    EXPECT_EQ(settings.defaults().stringArray(SettingsStore::kExcludedBundleIDsKey), std::nullopt);
    EXPECT_FALSE(settings.defaults().boolValue(SettingsStore::kDidPromptAccessibilityKey));
    EXPECT_FALSE(settings.defaults().boolValue(SettingsStore::kDidBootstrapLoginItemKey));
}

TEST(SettingsStore, KeysAreTheStoredNames) {
    // The names are spelled out so that a changed constant fails here: values already saved under
    // the old name would no longer be found.
    EXPECT_EQ(SettingsStore::kAutoConvertKey, "tolva.autoConvert");
    EXPECT_EQ(SettingsStore::kPauseOnIdleKey, "tolva.pauseOnIdle");
    EXPECT_EQ(SettingsStore::kPauseSecondsKey, "tolva.pauseSeconds");
    EXPECT_EQ(SettingsStore::kSwitchToChineseIMEKey, "tolva.switchToChineseIME");
    EXPECT_EQ(SettingsStore::kExcludedBundleIDsKey, "tolva.excludedBundleIDs");
    EXPECT_EQ(SettingsStore::kDidPromptAccessibilityKey, "tolva.didPromptAccessibility");
    EXPECT_EQ(SettingsStore::kDidBootstrapLoginItemKey, "tolva.didBootstrapLoginItem");
}

// A stored value counts as a flag only when it is a boolean or a number exactly 0 or 1; anything else
// reads as the default, which differs between the flags (true for autoConvert, false for pauseOnIdle).
TEST(SettingsStore, FlagReadRules) {
    struct Case {
        const char* name;
        PreferenceValue stored;
        std::optional<bool> counts;  // nothing: the default applies
    };
    // Numbers are compared exactly and never just tested for nonzero: 1 and 1.0 are true, while 2,
    // -1 and 0.5 are no flag at all. Texts never count, not even "true".
    const Case cases[] = {
        {"true", PreferenceValue::boolean(true), true},
        {"false", PreferenceValue::boolean(false), false},
        {"integer 0", PreferenceValue::integer(0), false},
        {"integer 1", PreferenceValue::integer(1), true},
        {"integer 2", PreferenceValue::integer(2), std::nullopt},
        {"integer -1", PreferenceValue::integer(-1), std::nullopt},
        {"real 0", PreferenceValue::real(0.0), false},
        {"real 1", PreferenceValue::real(1.0), true},
        {"real 0.5", PreferenceValue::real(0.5), std::nullopt},
        {"real NaN", PreferenceValue::real(kNaN), std::nullopt},
        {"text true", PreferenceValue::text("true"), std::nullopt},
        {"text false", PreferenceValue::text("false"), std::nullopt},
        {"text 0", PreferenceValue::text("0"), std::nullopt},
        {"array", PreferenceValue::array({PreferenceValue::boolean(false)}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferencesStore defaults;
        SettingsStore settings(defaults);
        // The settings exist before the value is stored, and the same value goes under three keys,
        // so a single row shows both defaults.
        defaults.set(SettingsStore::kAutoConvertKey, c.stored);
        defaults.set(SettingsStore::kPauseOnIdleKey, c.stored);
        defaults.set(SettingsStore::kSwitchToChineseIMEKey, c.stored);
        // For "integer 2" nothing counts, so the two flags here read true and pauseOnIdle reads
        // false, all from the same stored value.
        EXPECT_EQ(settings.autoConvert(), c.counts.value_or(true));
        EXPECT_EQ(settings.switchToChineseIME(), c.counts.value_or(true));
        EXPECT_EQ(settings.pauseOnIdle(), c.counts.value_or(false));
    }
}

TEST(SettingsStore, PauseSecondsReadRules) {
    struct Case {
        const char* name;
        // Nothing means that the key is never set.
        std::optional<PreferenceValue> stored;
        double reads;
    };
    // Two steps decide each row. A value that is no number, or an integer that a double cannot
    // hold exactly, gives the default 0.7; a number is then raised to 0.5 if it is lower. So -4.0
    // gives 0.5 but the text "1.5" gives 0.7. 2^53 + 1 is the first positive integer without an
    // exact double.
    const Case cases[] = {
        {"absent", std::nullopt, 0.7},
        {"0.2 is raised", PreferenceValue::real(0.2), 0.5},
        {"3.0", PreferenceValue::real(3.0), 3.0},
        {"0.75", PreferenceValue::real(0.75), 0.75},
        {"negative", PreferenceValue::real(-4.0), 0.5},
        {"NaN", PreferenceValue::real(kNaN), 0.5},
        {"no upper limit", PreferenceValue::real(kInfinity), kInfinity},
        {"integer 2", PreferenceValue::integer(2), 2.0},
        {"integer 2^53 converts exactly", PreferenceValue::integer(std::int64_t{1} << 53), 9007199254740992.0},
        {"integer 2^53+1 does not", PreferenceValue::integer((std::int64_t{1} << 53) + 1), 0.7},
        {"largest integer does not", PreferenceValue::integer(std::numeric_limits<std::int64_t>::max()), 0.7},
        {"boolean true is the number 1", PreferenceValue::boolean(true), 1.0},
        {"text", PreferenceValue::text("1.5"), 0.7},
        {"array", PreferenceValue::array({PreferenceValue::real(1.5)}), 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferencesStore defaults;
        if (c.stored) defaults.set(SettingsStore::kPauseSecondsKey, *c.stored);
        // An exact comparison is right here: a value within the limits must come back unchanged,
        // not rounded.
        EXPECT_EQ(SettingsStore(defaults).pauseSeconds(), c.reads);
    }
}

TEST(SettingsStore, FormatPauseSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    // The value is clamped first, so 0.2, -3.0 and NaN all show as 0.5. A value very close to a
    // whole number loses its decimal: 2.0004 is 0.0004 away and shows as 2, while 1.002 is 0.002
    // away and shows as 1.0. The rest are rounded to one decimal, as 0.75 to 0.8.
    const Case cases[] = {
        {0.5, "0.5 秒"},
        {0.7, "0.7 秒"},
        {1.0, "1 秒"},
        {1.5, "1.5 秒"},
        {2.0, "2 秒"},
        {2.0004, "2 秒"},
        {0.9996, "1 秒"},
        {1.002, "1.0 秒"},
        {0.75, "0.8 秒"},
        {2.5, "2.5 秒"},
        {3.0, "3 秒"},
        {0.2, "0.5 秒"},
        {-3.0, "0.5 秒"},
        {kNaN, "0.5 秒"},
        {120.0, "120 秒"},
        // Whole numbers past the 64-bit integer range are still written digit for digit.
        {1e20, "100000000000000000000 秒"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(SettingsStore::formatPauseSeconds(c.seconds), c.text);
    }
}

TEST(SettingsStore, PresetsInOrderWithTheirTexts) {
    std::vector<std::string> texts;
    texts.reserve(SettingsStore::pauseSecondsPresets.size());
    // The texts come from the formatter, so this pins the preset values, their order and the way
    // they are shown together.
    for (double preset : SettingsStore::pauseSecondsPresets) texts.push_back(SettingsStore::formatPauseSeconds(preset));
    EXPECT_EQ(texts, (std::vector<std::string>{"0.5 秒", "0.7 秒", "1 秒", "1.5 秒", "2 秒"}));

    // Lengths are compared with a small tolerance: 0.0004 apart is the same length, 0.002 apart is
    // not.
    EXPECT_TRUE(SettingsStore::isSamePauseLength(0.7, 0.7004));
    EXPECT_FALSE(SettingsStore::isSamePauseLength(0.7, 0.702));
}

TEST(SettingsStore, ExclusionListIsAnArrayOfTextsOrNothing) {
    struct Case {
        const char* name;
        PreferenceValue stored;
        std::optional<std::vector<std::string>> reads;
    };
    // One element that is not a text voids the whole array; the good entries are not picked out of
    // it. An empty array is a valid list and stays distinct from nothing.
    const Case cases[] = {
        {"array of texts", PreferenceValue::stringArray({"com.a", "com.b"}),
         std::vector<std::string>{"com.a", "com.b"}},
        {"empty array", PreferenceValue::array({}), std::vector<std::string>{}},
        {"single text", PreferenceValue::text("com.a"), std::nullopt},
        {"array with a number", PreferenceValue::array({PreferenceValue::text("com.a"), PreferenceValue::integer(3)}),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferencesStore defaults;
        defaults.set(SettingsStore::kExcludedBundleIDsKey, c.stored);
        EXPECT_EQ(SettingsStore(defaults).defaults().stringArray(SettingsStore::kExcludedBundleIDsKey), c.reads);
    }
}

// The one-time flags use the store's plain boolean read, which is loose where the typed accessors
// are strict.
TEST(SettingsStore, PlainBooleanRead) {
    struct Case {
        const char* name;
        PreferenceValue stored;
        bool reads;
    };
    // Here a nonzero number is true, so 2 and 0.5 count, though the typed accessors would fall
    // back to their default for both. Among texts "YES" is true, "no" and "maybe" are false, and
    // an array is false.
    const Case cases[] = {
        {"true", PreferenceValue::boolean(true), true},   {"false", PreferenceValue::boolean(false), false},
        {"integer 2", PreferenceValue::integer(2), true}, {"integer 0", PreferenceValue::integer(0), false},
        {"real 0.5", PreferenceValue::real(0.5), true},   {"text YES", PreferenceValue::text("YES"), true},
        {"text no", PreferenceValue::text("no"), false},  {"text other", PreferenceValue::text("maybe"), false},
        {"array", PreferenceValue::array({}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferencesStore defaults;
        defaults.set(SettingsStore::kDidPromptAccessibilityKey, c.stored);
        EXPECT_EQ(defaults.boolValue(SettingsStore::kDidPromptAccessibilityKey), c.reads);
    }
}

TEST(SettingsStore, WritesAreSeenByTheNextReadWhoeverWrites) {
    MemoryPreferencesStore defaults;
    SettingsStore settings(defaults);
    // A second reader over the same store: what one writes the other must see, so neither may hold
    // on to an old value.
    SettingsStore other(defaults);

    EXPECT_TRUE(settings.setBool(SettingsStore::kAutoConvertKey, false));
    EXPECT_TRUE(settings.setDouble(SettingsStore::kPauseSecondsKey, 1.5));
    EXPECT_TRUE(settings.setStringArray(SettingsStore::kExcludedBundleIDsKey, {"com.apple.Terminal"}));
    EXPECT_FALSE(other.autoConvert());
    EXPECT_DOUBLE_EQ(other.pauseSeconds(), 1.5);
    EXPECT_EQ(other.defaults().stringArray(SettingsStore::kExcludedBundleIDsKey),
              std::vector<std::string>{"com.apple.Terminal"});
    // The length is stored as a real number, not as text or in another form, so other readers of
    // the store find the type they expect.
    EXPECT_EQ(defaults.object(SettingsStore::kPauseSecondsKey), PreferenceValue::real(1.5));

    // A change straight in the store (another process, an outside edit) is not hidden by a cache.
    defaults.set(SettingsStore::kAutoConvertKey, PreferenceValue::integer(1));
    EXPECT_TRUE(settings.autoConvert());
    defaults.remove(SettingsStore::kPauseSecondsKey);
    // Removing the key brings the default back; the 1.5 read before must not linger.
    EXPECT_DOUBLE_EQ(settings.pauseSeconds(), 0.7);
}

// A store that counts its reads and writes and, like the settings file, cannot report changes.
class CountingStore final : public tolva::platform::PreferencesStore {
public:
    // Counts lookups of a key whether or not a value is found.
    std::optional<PreferenceValue> object(std::string_view key) const override {
        ++reads;
        return values.object(key);
    }
    bool set(std::string_view key, const PreferenceValue& value) override {
        ++writes;
        return values.set(key, value);
    }
    bool remove(std::string_view key) override { return values.remove(key); }

    // Public so that a test can change a value behind the settings' back, uncounted, as an outside
    // edit would.
    MemoryPreferencesStore values;
    // Mutable because object() is const and still has to count.
    mutable int reads = 0;
    int writes = 0;
};

TEST(SettingsStore, EachKeyIsReadOnceUntilWrittenOrReloaded) {
    CountingStore store;
    SettingsStore settings(store);
    for (int i = 0; i < 100; ++i) {
        settings.autoConvert();
        settings.pauseSeconds();
        settings.stringArray(SettingsStore::kExcludedBundleIDsKey);
    }
    // 300 calls over three keys come down to three reads. The store is empty, so the finding that
    // a key is absent has to be remembered as well as a value.
    EXPECT_EQ(store.reads, 3);

    // A write through the settings is seen at once; an outside edit after the next reload.
    EXPECT_TRUE(settings.setBool(SettingsStore::kAutoConvertKey, false));
    EXPECT_FALSE(settings.autoConvert());
    store.values.set(SettingsStore::kAutoConvertKey, PreferenceValue::boolean(true));
    // The store already holds true, but it cannot say so; the remembered false stays until
    // reload() drops it.
    EXPECT_FALSE(settings.autoConvert());
    settings.reload();
    EXPECT_TRUE(settings.autoConvert());
}

TEST(SettingsStore, WritingTheStoredValueAgainLeavesTheStoreAlone) {
    CountingStore store;
    SettingsStore settings(store);
    // A write that is skipped because the value is already there still returns true, so callers
    // need not tell the two apart.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(settings.setBool(SettingsStore::kDidPromptAccessibilityKey, true));
    EXPECT_EQ(store.writes, 1);
    EXPECT_TRUE(settings.setStringArray(SettingsStore::kExcludedBundleIDsKey, {"XTerm"}));
    EXPECT_TRUE(settings.setStringArray(SettingsStore::kExcludedBundleIDsKey, {"XTerm"}));
    // Lists are compared by content: the second, equal list adds no write to the 1 + 1 made so
    // far.
    EXPECT_EQ(store.writes, 2);
    // An integer 1 is not the boolean true: it is replaced by the plain value.
    store.values.set(SettingsStore::kAutoConvertKey, PreferenceValue::integer(1));
    EXPECT_TRUE(settings.setBool(SettingsStore::kAutoConvertKey, true));
    // autoConvert() would already read the integer 1 as true, so the check before a write has to
    // compare the stored value with its type, not the setting as read.
    EXPECT_EQ(store.writes, 3);
    EXPECT_EQ(store.values.object(SettingsStore::kAutoConvertKey), PreferenceValue::boolean(true));
}

TEST(SettingsStore, TypedTextLoggingIsOffUnlessStoredAsTrue) {
    MemoryPreferencesStore defaults;
    SettingsStore settings(defaults);
    EXPECT_EQ(SettingsStore::kLogTypedTextKey, "tolva.logTypedText");
    EXPECT_FALSE(settings.logTypedText());
    defaults.set(SettingsStore::kLogTypedTextKey, PreferenceValue::text("yes"));
    // A text is not a flag for this accessor, so nothing short of a proper true turns the logging
    // on.
    EXPECT_FALSE(settings.logTypedText());
    settings.setBool(SettingsStore::kLogTypedTextKey, true);
    EXPECT_TRUE(settings.logTypedText());
}

TEST(SettingsStore, ClampPauseSeconds) {
    EXPECT_EQ(SettingsStore::clampPauseSeconds(0.3), 0.5);
    // Comparisons with NaN are false, so whether a plain max or min returns it depends on the
    // order of the arguments; this row holds the result at 0.5.
    EXPECT_EQ(SettingsStore::clampPauseSeconds(kNaN), 0.5);
    EXPECT_EQ(SettingsStore::clampPauseSeconds(1.5), 1.5);
}

}  // namespace
