#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_monitor_bed.h"
#include "util/latin_account.h"

// Secure input, this program's own window, excluded applications, an active
// input method and the account-name test of the idle pause.
namespace tolva::test {
namespace {

using GuardTest = MonitorBed;

constexpr const char* kImeHint = " — 請切到 ABC 英文鍵盤";

TEST_F(GuardTest, SecureInputBlocksConversionsAndSwallowsTheHotkeys) {
    desktop.secureInput().setOn(true);
    type("su3cl3  ");
    EXPECT_EQ(field(), "su3cl3  ");
    EXPECT_EQ(lastLog(), "00:00:00.000 space buf=\"\" skip=blocked front=com.example.notes");

    press(KeyCode::returnKey);
    EXPECT_EQ(field(), "su3cl3  \n");
    EXPECT_EQ(lastLog(), "00:00:00.000 return buf=\"\" skip=blocked front=com.example.notes");

    const std::size_t received = notes->received().size();
    press(KeyCode::c, Flag::control | Flag::option);
    EXPECT_EQ(lastLog(), "00:00:00.000 hotkey buf=\"\" skip=blocked front=com.example.notes");
    const std::size_t lines = log().size();
    press(KeyCode::z, Flag::control | Flag::option);
    EXPECT_EQ(log().size(), lines);
    EXPECT_EQ(notes->received().size(), received);  // both swallowed

    // Super+Z belongs to the application while input is not accepted.
    press(KeyCode::z, Flag::command);
    EXPECT_EQ(notes->received().back().flags, Flag::command);
    EXPECT_EQ(monitor->converts(), 0);
}

TEST_F(GuardTest, SecureInputEndsTheUndoRecord) {
    type("su3cl3  ");
    ASSERT_TRUE(monitor->canUndo());
    desktop.secureInput().setOn(true);
    type("x");
    desktop.secureInput().setOn(false);
    press(KeyCode::z, Flag::control | Flag::option);
    EXPECT_EQ(field(), "你好x");
}

TEST_F(GuardTest, SecureInputIsProbedAgainBeforeEachConversionAndMayBeMissing) {
    type("abc");
    EXPECT_EQ(desktop.secureInput().probes(), 0u);  // the cached answer serves ordinary keys
    desktop.click();
    type("su3cl3  ");
    EXPECT_EQ(desktop.secureInput().probes(), 1u);

    sim::SimDesktop other;
    other.secureInput().setAvailable(false);
    other.secureInput().setOn(true);
    sim::SimApplication& editor = other.workspace().addApplication(std::string("com.example.editor"), "Editor");
    other.workspace().activate(editor);
    app::EventMonitor blind(app::engineConverter(sharedEngine()), settings, other.monitorRoles());
    ASSERT_TRUE(blind.ensureRunning());
    other.typeText("su3cl3  ");
    EXPECT_EQ(editor.field().text(), "你好");  // a missing probe never reports secure input
}

TEST_F(GuardTest, ExclusionListIsReadOnEveryEvent) {
    type("su3cl3 ");
    setExcluded({"com.example.notes"});
    space();
    EXPECT_EQ(field(), "su3cl3  ");
    EXPECT_EQ(lastLog(), "00:00:00.000 space buf=\"su3cl3 \" skip=blocked front=com.example.notes");

    setExcluded({"com.example.other"});
    type("su3cl3  ");
    EXPECT_EQ(field(), "su3cl3  你好");

    // Exact comparison only; a malformed list counts as empty.
    setExcluded({"com.example.Notes", "com.example.note"});
    type("su3cl3  ");
    EXPECT_EQ(field(), "su3cl3  你好你好");
    preferences.set(app::SettingsStore::kExcludedBundleIDsKey, platform::PreferenceValue::text("com.example.notes"));
    type("su3cl3  ");
    EXPECT_EQ(field(), "su3cl3  你好你好你好");
}

TEST_F(GuardTest, OwnWindowInFrontAcceptsNothing) {
    desktop.workspace().activate(*own);
    desktop.settle();
    type("su3cl3  ");
    EXPECT_EQ(field(own), "su3cl3  ");
    EXPECT_EQ(lastLog(), "00:00:00.000 space buf=\"\" skip=blocked front=app.tolva.mac");
}

TEST_F(GuardTest, MenuCommandsWithOwnWindowInFrontConvertNothingAndKeepTheUndo) {
    type("su3cl3  ");
    ASSERT_TRUE(monitor->canUndo());
    desktop.workspace().activate(*own);
    desktop.settle();
    monitor->convertNow();
    // Without a way to bring the notes back, the undo is not offered here.
    EXPECT_FALSE(monitor->canUndo());
    EXPECT_FALSE(monitor->undoNow());
    desktop.settle();
    EXPECT_EQ(field(), "你好");
    EXPECT_EQ(monitor->converts(), 1);

    // Back in the notes without a click: their text and caret are as they were.
    desktop.workspace().activate(*notes);
    desktop.settle();
    EXPECT_TRUE(monitor->canUndo());
    press(KeyCode::z, Flag::control | Flag::option);
    EXPECT_EQ(field(), "su3cl3 ");
}

TEST_F(GuardTest, InputMethodBlocksAndNotesTheHint) {
    setInputMethod(true);
    type("su3cl3");
    EXPECT_TRUE(monitor->imeBlocked());
    EXPECT_EQ(monitor->lastKeyNote(), "text=3 buf=0");  // the letter still reaches the session, inert
    press(KeyCode::deleteKey);
    EXPECT_EQ(monitor->lastKeyNote(), std::string("ime-block code=51") + kImeHint);

    const std::size_t received = notes->received().size();
    const std::size_t lines = log().size();
    press(KeyCode::z, Flag::control | Flag::option);
    EXPECT_EQ(log().size(), lines);
    EXPECT_EQ(monitor->lastKeyNote(), std::string("ime-block code=6") + kImeHint);
    press(KeyCode::c, Flag::control | Flag::option);
    EXPECT_EQ(lastLog(), "00:00:00.000 hotkey buf=\"\" skip=blocked front=com.example.notes");
    EXPECT_EQ(notes->received().size(), received);

    setInputMethod(false);
    type("a");
    EXPECT_FALSE(monitor->imeBlocked());
}

TEST_F(GuardTest, InputMethodSpaceAndReturnLogAtMostOncePerFourTenths) {
    setInputMethod(true);
    for (int i = 0; i < 5; ++i) space();
    press(KeyCode::returnKey);
    press(KeyCode::keypadEnter);
    EXPECT_EQ(log(), (std::vector<std::string>{"00:00:00.000 space buf=\"\" skip=ime-block front=com.example.notes"}));
    EXPECT_EQ(monitor->lastKeyNote(), "return skip=ime-block buf=");

    desktop.advance(0.4);
    press(KeyCode::returnKey);
    EXPECT_EQ(log().size(), 1u);  // exactly 0.4 s is not more than 0.4 s
    desktop.advance(0.01);
    press(KeyCode::keypadEnter);
    EXPECT_EQ(lastLog(), "00:00:00.000 return buf=\"\" skip=ime-block front=com.example.notes");
    EXPECT_EQ(log().size(), 2u);
}

TEST_F(GuardTest, CapsLockCountsAsPlainLayout) {
    setInputMethod(true);
    desktop.setCapsLock(true);
    // Caps Lock types capitals, which the engine leaves alone; the guard is what matters here.
    type("su3cl3");
    EXPECT_FALSE(monitor->imeBlocked());
    press(KeyCode::c, Flag::control | Flag::option);
    EXPECT_EQ(lastLog().find("00:00:00.000 hotkey buf=\"SU3CL3\""), 0u);
}

TEST_F(GuardTest, PauseTickWaitsWhileInputIsNotAccepted) {
    settings.setBool(app::SettingsStore::kPauseOnIdleKey, true);
    type("su3cl3");
    desktop.secureInput().setOn(true);
    desktop.advance(2.0);
    EXPECT_EQ(field(), "su3cl3");
    EXPECT_TRUE(log().empty());
    desktop.secureInput().setOn(false);
    desktop.advance(0.25);
    EXPECT_EQ(field(), "你好");
}

struct AccountCase {
    const char* text;
    bool expected;
};

TEST(LooksLikeLatinAccount, Table) {
    const AccountCase cases[] = {
        {"john.doe", true},
        {"a_b-c@d", true},
        {"  user_name  ", true},
        {"abcdefghijklmnop", true},    // 16 letters
        {"abcdefghijklmnopq", false},  // 17
        {"user3", false},
        {"a4", false},
        {"b6", false},
        {"c7", false},
        {"abc def", false},
        {"", false},
        {"   ", false},
        // The session's rule: ASCII letters and digits only, so these are not account names
        // and a pause that leaves them is an engine refusal.
        {"naïve", false},
        {"e\u0301tude", false},
        {"用戶", false},
        {"٣٤", false},
        {"a+b", false},
        {"a/b", false},
        {"a\tb", false},   // an inner tab is trimmed nowhere and is not alphanumeric
        {"\tab\n", true},  // whitespace at the ends is
    };
    for (const AccountCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(util::looks_like_latin_account(c.text), c.expected);
    }
}

}  // namespace
}  // namespace tolva::test
