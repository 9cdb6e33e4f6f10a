/*
 * Drives an EventMonitor on a simulated desktop and checks what reaches the notes field, the log,
 * the taps and the input method list. Typing su3cl3 and two spaces converts on the second space:
 * the monitor swallows it, sends Delete presses for the buffered text and types the result. A key
 * is answered through the tap's proxy, the idle pause through the system stream. Input method
 * switches are queued to run after the callback, so tests that care about the order use inject and
 * then settle. The three fixture names are aliases of one class and only group the tests.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "event_monitor_bed.h"
#include "sim/sim_own_event_marker.h"

// Applying replacements, the idle pause and the tap's life: set-up, system
// disabling, recovery and stop.
namespace tolva::test {
namespace {

using ApplyTest = MonitorBed;
using PauseTest = MonitorBed;
using TapTest = MonitorBed;
using SimEventTapsInfo = sim::SimEventTaps::TapInfo;

// Returns copies of the head taps alone, so a count of one holds whatever taps exist at other
// placements.
std::vector<SimEventTapsInfo> headTaps(sim::SimDesktop& desktop) {
    std::vector<SimEventTapsInfo> heads;
    for (const auto& tap : desktop.eventTaps().taps()) {
        if (tap.placement == sim::TapPlacement::head) heads.push_back(tap);
    }
    return heads;
}

// The spaces around the word keep this to lines whose trigger is the pause, so lines from other
// triggers do not upset the counts.
std::vector<std::string> pauseLines(const std::vector<std::string>& lines) {
    std::vector<std::string> pauses;
    for (const std::string& line : lines) {
        if (line.find(" pause ") != std::string::npos) pauses.push_back(line);
    }
    return pauses;
}

// Lists the keys the application received from index from onwards, naming Delete "del" because it
// carries no useful text. It also checks each key for the marker and for empty flags; those checks
// are non-fatal, so the whole list is still returned.
std::vector<std::string> textsSince(const sim::SimApplication& application, std::size_t from) {
    std::vector<std::string> texts;
    for (std::size_t i = from; i < application.received().size(); ++i) {
        const sim::ReceivedKey& key = application.received()[i];
        texts.push_back(key.keyCode == KeyCode::deleteKey ? "del" : key.text);
        EXPECT_EQ(key.flags, 0u);
        EXPECT_EQ(key.userData, sim::kOwnEventMarker);
    }
    return texts;
}

TEST_F(ApplyTest, SynthesizedEventsComeOutInOrderMarkedAndWithoutFlags) {
    desktop.setCapsLock(false);
    type("su3cl3 ");
    const std::size_t before = notes->received().size();
    // The trigger carries Caps Lock so that the flag check in textsSince proves the synthesized
    // keys do not inherit it. Seven Deletes remove the six letters and digits and the first space;
    // the trigger itself never reached the field.
    press(KeyCode::space, Flag::capsLock);
    EXPECT_EQ(textsSince(*notes, before),
              (std::vector<std::string>{"del", "del", "del", "del", "del", "del", "del", "你", "好"}));
    // Inside the key callback the events go out through the proxy and never come back.
    EXPECT_EQ(desktop.eventTaps().postedToSystem(), 0u);
    // Seven Deletes and two characters are nine presses, each a key-down and a key-up: 18 events.
    EXPECT_EQ(desktop.eventTaps().postedThroughProxy(), 18u);
    EXPECT_EQ(monitor->keysSeen(), 8);
}

TEST_F(ApplyTest, EventsThatCannotBeCreatedAreLeftOut) {
    type("su3cl3 ");
    // Seven Delete presses need fourteen events; two are refused on the way.
    desktop.eventTaps().setEventCreationBudget(12);
    // Twelve events make six complete Delete presses, and six of the seven characters go.
    space();
    EXPECT_EQ(field(), "s");  // one Delete press was lost entirely, and then every character
    desktop.eventTaps().setEventCreationBudget(std::nullopt);
    // The conversion counts even though its events ran short; converts() does not reflect what
    // arrived.
    EXPECT_EQ(monitor->converts(), 1);
}

TEST_F(ApplyTest, TypingStopsAtTheFirstCharacterThatCannotBeMade) {
    type("su3cl3 ");
    // Fourteen events clear the field and the fifteenth is the key-down of 你, which alone is
    // enough to insert it. Its missing key-up ends the typing, so 好 is not attempted.
    desktop.eventTaps().setEventCreationBudget(15);  // seven presses, then one key-down
    space();
    EXPECT_EQ(field(), "你");
}

TEST_F(ApplyTest, SwitchRunsLaterAndRecomputesTheBlock) {
    addInputMethods();
    const auto& selections = desktop.inputMethods().selections();
    type("su3cl3 ");
    // Injected rather than pressed, so that the queued switch is still waiting when the next two
    // checks run.
    desktop.eventTaps().inject(sim::SimEvent::key(KeyCode::space, true, 0, u" "));
    EXPECT_TRUE(selections.empty());  // not inside the key callback
    EXPECT_FALSE(monitor->imeBlocked());
    desktop.settle();
    EXPECT_EQ(selections, std::vector<std::string>{"chewing"});
    EXPECT_TRUE(monitor->imeBlocked());

    // An undo with the switched-to input method still current: the way back
    // to the plain layout runs first, and no switch follows the restored keys.
    desktop.setCapsLock(true);  // Caps Lock does not count for the recomputed block
    // The undo also has to work while the monitor is blocked by the input method it selected
    // itself; otherwise a conversion could not be taken back once the switch had run.
    press(KeyCode::z, Flag::command);
    EXPECT_EQ(field(), "su3cl3 ");
    EXPECT_EQ(selections, (std::vector<std::string>{"chewing", "keyboard-us"}));
    EXPECT_FALSE(monitor->imeBlocked());
}

// Both keys are injected before anything queued runs, so the undo overtakes the switch. The list
// stays empty: neither the switch nor a way back to the plain layout is performed.
TEST_F(ApplyTest, SwitchStillQueuedWhenTheConversionIsUndoneDoesNotRun) {
    addInputMethods();
    type("su3cl3 ");
    desktop.eventTaps().inject(sim::SimEvent::key(KeyCode::space, true, 0, u" "));
    desktop.eventTaps().inject(sim::SimEvent::key(KeyCode::z, true, Flag::control | Flag::option, u"z"));
    desktop.settle();
    EXPECT_EQ(field(), "su3cl3 ");
    EXPECT_TRUE(desktop.inputMethods().selections().empty());
}

// The two halves need different reasons: hello is refused, so there is nothing to follow with a
// switch, and su3cl3 is converted with the setting off.
TEST_F(ApplyTest, NoSwitchWhenTheSettingIsOffOrNothingWasApplied) {
    addInputMethods();
    type("hello  ");
    EXPECT_TRUE(desktop.inputMethods().selections().empty());
    settings.setBool(app::SettingsStore::kSwitchToChineseIMEKey, false);
    type("su3cl3  ");
    EXPECT_EQ(field(), "hello  你好");
    EXPECT_TRUE(desktop.inputMethods().selections().empty());
}

TEST_F(ApplyTest, SwitchAfterTheMonitorIsGoneDoesNothing) {
    addInputMethods();
    type("su3cl3 ");
    desktop.eventTaps().inject(sim::SimEvent::key(KeyCode::space, true, 0, u" "));
    // The switch is still queued at this point, so the queued work has to cope with its monitor
    // having been destroyed.
    monitor.reset();
    desktop.settle();
    EXPECT_TRUE(desktop.inputMethods().selections().empty());
}

TEST_F(PauseTest, OffOrZeroFeedsNoTick) {
    type("su3cl3");
    desktop.advance(5.0);
    EXPECT_EQ(field(), "su3cl3");
    EXPECT_TRUE(log().empty());
}

TEST_F(PauseTest, ConvertsAfterTheIdlePauseThroughTheSystemStream) {
    settings.setBool(app::SettingsStore::kPauseOnIdleKey, true);
    settings.setDouble(app::SettingsStore::kPauseSecondsKey, 1.0);
    type("su3cl3");
    desktop.advance(0.75);
    EXPECT_EQ(field(), "su3cl3");
    // 0.75 s is short of the 1.0 s setting; this step completes it, and reaching the length
    // exactly is enough.
    desktop.advance(0.25);
    EXPECT_EQ(field(), "你好");
    EXPECT_EQ(lastLog(), "00:00:00.000 pause buf=\"su3cl3\" ok -> 你好 front=com.example.notes");
    EXPECT_EQ(monitor->lastKeyNote(), "convert del=6 -> 你好");
    // Six Deletes and two characters make eight presses, or 16 events. No space was typed, so
    // there is one Delete fewer than after a double space.
    EXPECT_EQ(desktop.eventTaps().postedToSystem(), 16u);
    EXPECT_EQ(monitor->keysSeen(), 6);  // the marked events came back and passed untouched
    EXPECT_TRUE(monitor->canUndo());
}

TEST_F(PauseTest, RefusedBufferIsLoggedOnceUntilTheNextKey) {
    settings.setBool(app::SettingsStore::kPauseOnIdleKey, true);
    type("hello world");
    // Three seconds span a dozen pulses, yet only one refusal is logged. The next key allows
    // another, and the buffer survives the refusal, so the second line shows hello worldx.
    desktop.advance(3.0);
    EXPECT_EQ(pauseLines(log()),
              (std::vector<std::string>{
                  "00:00:00.000 pause buf=\"hello world\" skip=engine-reject front=com.example.notes"}));
    EXPECT_EQ(monitor->lastKeyNote(), "pause skip=engine-reject buf=hello world");

    type("x");
    desktop.advance(3.0);
    EXPECT_EQ(pauseLines(log()).size(), 2u);
    EXPECT_EQ(lastLog(), "00:00:00.000 pause buf=\"hello worldx\" skip=engine-reject front=com.example.notes");
}

// Text shaped like an account name gets its own skip reason instead of engine-reject, so the log
// tells the two apart.
TEST_F(PauseTest, AccountLikeBufferIsExplained) {
    settings.setBool(app::SettingsStore::kPauseOnIdleKey, true);
    type("john.doe");
    desktop.advance(1.0);
    EXPECT_EQ(field(), "john.doe");
    EXPECT_EQ(lastLog(), "00:00:00.000 pause buf=\"john.doe\" skip=latin-account front=com.example.notes");
    EXPECT_EQ(monitor->lastKeyNote(), "pause skip=latin-account buf=john.doe");
}

TEST_F(TapTest, UntrustedProcessGetsNoTapUntilTrusted) {
    sim::SimDesktop other;
    other.keyAccess().setAllowed(false);
    // This monitor lives on its own desktop, where the fixture's pulse does not reach it, so the
    // test calls ensureRunning itself. A refusal must leave no tap behind and must not prevent a
    // later success.
    app::EventMonitor late(app::engineConverter(sharedEngine()), settings, other.monitorRoles());
    EXPECT_FALSE(late.ensureRunning());
    EXPECT_FALSE(late.isRunning());
    EXPECT_TRUE(other.eventTaps().taps().empty());
    other.keyAccess().setAllowed(true);
    EXPECT_TRUE(late.ensureRunning());
    ASSERT_EQ(headTaps(other).size(), 1u);
    const auto tap = headTaps(other)[0];
    EXPECT_EQ(tap.mask, 0x200140Au);
    EXPECT_EQ(tap.placement, sim::TapPlacement::head);
    EXPECT_EQ(tap.location, sim::TapLocation::session);
    EXPECT_TRUE(tap.enabled);
    EXPECT_TRUE(tap.onMainLoop);
}

// The session location is tried first and the annotated session is the fallback; only when both
// are refused does ensureRunning report failure.
TEST_F(TapTest, RefusedSessionTapFallsBackToTheAnnotatedSession) {
    sim::SimDesktop other;
    other.eventTaps().setRefused(sim::TapLocation::session, true);
    app::EventMonitor fallback(app::engineConverter(sharedEngine()), settings, other.monitorRoles());
    EXPECT_TRUE(fallback.ensureRunning());
    ASSERT_EQ(headTaps(other).size(), 1u);
    EXPECT_EQ(headTaps(other)[0].location, sim::TapLocation::annotatedSession);

    sim::SimDesktop refusing;
    refusing.eventTaps().setRefused(sim::TapLocation::session, true);
    refusing.eventTaps().setRefused(sim::TapLocation::annotatedSession, true);
    app::EventMonitor none(app::engineConverter(sharedEngine()), settings, refusing.monitorRoles());
    EXPECT_FALSE(none.ensureRunning());
    refusing.eventTaps().setRefused(sim::TapLocation::annotatedSession, false);
    EXPECT_TRUE(none.ensureRunning());  // the next call tries again
}

TEST_F(TapTest, DisabledTapIsEnabledAgainOnTheNoticeOrByTheNextCheck) {
    for (sim::EventType reason : {sim::EventType::tapDisabledByTimeout, sim::EventType::tapDisabledByUserInput}) {
        // No time passes before the check, so the notice itself must bring the tap back, without
        // help from the pulse.
        desktop.eventTaps().disableBySystem(sim::TapPlacement::head, reason);
        EXPECT_TRUE(headTaps(desktop).at(0).enabled);
    }
    // No notice is sent here, so the monitor can only find out by looking.
    desktop.eventTaps().disableSilently(sim::TapPlacement::head);
    type("su3cl3  ");  // passes unseen
    EXPECT_EQ(field(), "su3cl3  ");
    EXPECT_EQ(monitor->keysSeen(), 0);
    desktop.advance(0.25);  // the pulse re-enables it
    EXPECT_TRUE(monitor->isRunning());
    // The text typed while the tap was off never entered the session, so only the new run is
    // converted and the earlier one stays.
    type("su3cl3  ");
    EXPECT_EQ(field(), "su3cl3  你好");
}

TEST_F(TapTest, StopRemovesTheTapAndEnsureRunningMakesANewOne) {
    monitor->stop();
    EXPECT_FALSE(monitor->isRunning());
    // Looks at all placements, not just the head, so stop() may leave no tap of any kind.
    EXPECT_TRUE(desktop.eventTaps().taps().empty());
    type("su3cl3  ");
    EXPECT_EQ(field(), "su3cl3  ");
    EXPECT_EQ(monitor->keysSeen(), 0);
    EXPECT_TRUE(monitor->ensureRunning());
    EXPECT_EQ(headTaps(desktop).size(), 1u);
}

}  // namespace
}  // namespace tolva::test
