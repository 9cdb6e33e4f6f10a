/*
 * Each test drives a monitor inside a simulated desktop, one key or click at a time, and then
 * reads back the field text, the last log line, the key note and the events the application
 * received. The typed keys build up a run in the monitor, and a conversion replaces that run and
 * opens an undo, so the order of the steps within a test is part of what it checks. Two tables
 * cover the outcomes of a space and of Return, and the single tests that follow cover hotkeys,
 * undo, run boundaries, marked events, application changes and the menu commands.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "event_monitor_bed.h"
#include "sim/sim_own_event_marker.h"

// How each kind of key and mouse event becomes session input, what reaches
// the application and what is logged and noted.
namespace tolva::test {
namespace {

using EventMonitorTest = MonitorBed;

// One row of the space table. A null `prepare` leaves the bed in its default state.
struct SpaceCase {
    const char* name;
    std::function<void(MonitorBed&)> prepare;
    std::string typed;    // before the final space
    std::string logLine;  // the last log line expected (without the stamp); empty: none logged for it
    std::string fieldAfter;
};

class SpaceOutcomeTest : public MonitorBed, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SpaceOutcomeTest, OutcomeLogAndField) {
    const SpaceCase& c = GetParam();
    if (c.prepare) c.prepare(*this);
    type(c.typed);
    // Counted after the typing, because a space inside `typed` logs a line of its own: in "su3cl3
    // " it has already logged skip=first-space. The difference is then the final space's alone.
    const std::size_t linesBefore = log().size();
    space();
    EXPECT_EQ(field(), c.fieldAfter);
    if (c.logLine.empty()) {
        EXPECT_EQ(log().size(), linesBefore);
    } else {
        // Exactly one line: comparing only the last line would let a space that is logged twice go
        // unnoticed.
        ASSERT_EQ(log().size(), linesBefore + 1);
        EXPECT_EQ(lastLog(), "00:00:00.000 " + c.logLine);
    }
}

// The buffer in each line is the one before the final space, so "su3cl3 " holds the first space
// but not the second. The blocked and ime-block rows log an empty buffer although the field
// received the keys, since nothing was fed to the run. A space on an empty buffer counts as a
// first space, while one on " " is a second space with nothing to convert.
INSTANTIATE_TEST_SUITE_P(
    Spaces, SpaceOutcomeTest,
    ::testing::Values(
        SpaceCase{"FirstSpaceAfterWord", nullptr, "su3cl3",
                  "space buf=\"su3cl3\" skip=first-space front=com.example.notes", "su3cl3 "},
        SpaceCase{"SecondSpaceConverts", nullptr, "su3cl3 ", "space buf=\"su3cl3 \" ok -> 你好 front=com.example.notes",
                  "你好"},
        SpaceCase{"SpaceOnEmptyBuffer", nullptr, "", "space buf=\"\" skip=first-space front=com.example.notes", " "},
        SpaceCase{"SpaceOnSpacesOnly", nullptr, " ", "space buf=\" \" skip=empty front=com.example.notes", "  "},
        SpaceCase{"EnglishRejected", nullptr, "hello ",
                  "space buf=\"hello \" skip=engine-reject front=com.example.notes", "hello  "},
        SpaceCase{"AutoConvertOff",
                  [](MonitorBed& bed) { bed.settings.setBool(app::SettingsStore::kAutoConvertKey, false); }, "su3cl3 ",
                  "space buf=\"su3cl3 \" skip=auto-off front=com.example.notes", "su3cl3  "},
        SpaceCase{"ExcludedApplication",
                  [](MonitorBed& bed) {
                      // The matching identifier comes second, so a check of the first entry alone
                      // would fail.
                      bed.setExcluded({"x.y", "com.example.notes"});
                  },
                  "su3cl3 ", "space buf=\"\" skip=blocked front=com.example.notes", "su3cl3  "},
        SpaceCase{"SecureInput", [](MonitorBed& bed) { bed.desktop.secureInput().setOn(true); }, "su3cl3 ",
                  "space buf=\"\" skip=blocked front=com.example.notes", "su3cl3  "},
        SpaceCase{"InputMethodLogsOnceThroughTheNotice", [](MonitorBed& bed) { bed.setInputMethod(true); }, "su3cl3",
                  "space buf=\"\" skip=ime-block front=com.example.notes", "su3cl3 "}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(EventMonitorTest, SpaceNotesOutcomeSwallowBufferAndFront) {
    type("su3cl3");
    space();
    // swallow=false means this space goes on to the application, which is why the conversion below
    // has to delete it as well.
    EXPECT_EQ(monitor->lastKeyNote(), "space skip=first-space swallow=false buf=su3cl3 front=com.example.notes");
    space();
    // The applied replacement writes its own note over the space's.
    EXPECT_EQ(monitor->lastKeyNote(), "convert del=7 -> 你好");
    EXPECT_TRUE(monitor->canUndo());
}

TEST_F(EventMonitorTest, AutoConvertOffStillFeedsTheSpaces) {
    settings.setBool(app::SettingsStore::kAutoConvertKey, false);
    type("su3cl3");
    space();
    space();
    EXPECT_EQ(field(), "su3cl3  ");
    // Return converts the whole buffer, both spaces included.
    press(KeyCode::returnKey);
    // Neither space was swallowed, so the field held eight characters, six keys and two spaces.
    // Had the second space been left out of the buffer, one typed character would remain in front
    // of the result.
    EXPECT_EQ(field(), "你好\n");
    EXPECT_EQ(lastLog(), "00:00:00.000 return buf=\"su3cl3  \" ok -> 你好 front=com.example.notes");
}

TEST_F(EventMonitorTest, ReturnAfterRunDeliversEditThenExactlyOneReturn) {
    type("su3cl3");
    // Skips the six typed keys, so that the loop below sees only what the Return press brought
    // about.
    const std::size_t before = notes->received().size();
    press(KeyCode::returnKey);
    EXPECT_EQ(field(), "你好\n");
    EXPECT_EQ(notes->returnsReceived(), 1u);
    EXPECT_EQ(lastLog(), "00:00:00.000 return buf=\"su3cl3\" ok -> 你好 front=com.example.notes");
    EXPECT_EQ(monitor->lastKeyNote(), "convert del=6 -> 你好");

    std::vector<std::string> arrived;
    for (std::size_t i = before; i < notes->received().size(); ++i) {
        const sim::ReceivedKey& key = notes->received()[i];
        // The Return carries the marker too: the user's own press was held back and the monitor
        // sent another one after its edit.
        EXPECT_EQ(key.userData, sim::kOwnEventMarker);
        arrived.push_back(key.keyCode == KeyCode::deleteKey   ? "del"
                          : key.keyCode == KeyCode::returnKey ? "return"
                                                              : key.text);
    }
    // The order matters as much as the content. A Return arriving ahead of the edit would act on
    // the unconverted text.
    EXPECT_EQ(arrived, (std::vector<std::string>{"del", "del", "del", "del", "del", "del", "你", "好", "return"}));
}

struct ReturnCase {
    const char* name;
    std::uint16_t code;
    sim::EventFlags modifiers;
    std::string typed;
    std::string logLine;  // empty: nothing logged
    std::string fieldAfter;
};

// Deriving from the bed gives each row a fresh desktop and monitor, so no run carries over from
// one row to the next.
class ReturnOutcomeTest : public MonitorBed, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnOutcomeTest, OutcomeLogAndField) {
    const ReturnCase& c = GetParam();
    type(c.typed);
    const std::size_t linesBefore = log().size();
    press(c.code, c.modifiers);
    EXPECT_EQ(field(), c.fieldAfter);
    // Converted, refused or passed as a boundary, the application gets one Return, neither lost
    // nor doubled.
    EXPECT_EQ(notes->returnsReceived(), 1u);
    if (c.logLine.empty()) {
        EXPECT_EQ(log().size(), linesBefore);
    } else {
        EXPECT_EQ(lastLog(), "00:00:00.000 " + c.logLine);
    }
    // Whatever happened, the run has ended.
    press(KeyCode::returnKey);
    EXPECT_EQ(lastLog(), "00:00:00.000 return buf=\"\" skip=empty front=com.example.notes");
}

// A Return with Shift or Option is no request to convert: it logs nothing and passes with the
// typed text left as it was. The keypad's Enter is logged under the same name as Return.
INSTANTIATE_TEST_SUITE_P(
    Returns, ReturnOutcomeTest,
    ::testing::Values(ReturnCase{"KeypadEnterConverts", KeyCode::keypadEnter, 0, "su3cl3",
                                 "return buf=\"su3cl3\" ok -> 你好 front=com.example.notes", "你好\n"},
                      ReturnCase{"ShiftReturnIsABoundary", KeyCode::returnKey, Flag::shift, "su3cl3", "", "su3cl3\n"},
                      ReturnCase{"OptionReturnIsABoundary", KeyCode::returnKey, Flag::option, "su3cl3", "", "su3cl3\n"},
                      ReturnCase{"EmptyBuffer", KeyCode::returnKey, 0, "",
                                 "return buf=\"\" skip=empty front=com.example.notes", "\n"},
                      ReturnCase{"English", KeyCode::returnKey, 0, "hello",
                                 "return buf=\"hello\" skip=engine-reject front=com.example.notes", "hello\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(EventMonitorTest, AnEditThatFailsIsLoggedAndLeavesNothingToUndo) {
    type("su3cl3");
    // Set only after the typing, so the run is complete and just the events for the edit cannot be
    // made.
    desktop.eventTaps().setEventCreationBudget(0);
    press(KeyCode::returnKey);
    // The limit is lifted before the undo is tried. Otherwise an undo that was wrongly on offer
    // could not type anything either, and the last check would prove nothing.
    desktop.eventTaps().setEventCreationBudget(std::nullopt);
    EXPECT_EQ(field(), "su3cl3");
    // The decision is logged first, then why nothing was typed.
    EXPECT_EQ(lastLog(),
              "00:00:00.000 return buf=\"su3cl3\" typing stopped: a key event could not be made "
              "front=com.example.notes");
    // An undo here would delete what the user typed.
    EXPECT_FALSE(monitor->canUndo());
    press(KeyCode::z, Flag::control | Flag::option);
    EXPECT_EQ(field(), "su3cl3");
}

TEST_F(EventMonitorTest, ManualConvertHotkey) {
    type("su3cl3");
    press(KeyCode::c, Flag::control | Flag::option);
    EXPECT_EQ(field(), "你好");
    EXPECT_EQ(lastLog(), "00:00:00.000 hotkey buf=\"su3cl3\" ok -> 你好 front=com.example.notes");

    // The conversion ended the run, so a second press finds an empty buffer and leaves the
    // converted text alone.
    press(KeyCode::c, Flag::control | Flag::option);
    EXPECT_EQ(field(), "你好");
    EXPECT_EQ(lastLog(), "00:00:00.000 hotkey buf=\"\" skip=empty front=com.example.notes");
    EXPECT_EQ(monitor->lastKeyNote(), "hotkey skip=empty");

    type("hello");
    press(KeyCode::c, Flag::control | Flag::option);
    // A refused conversion deletes nothing: "hello" stays behind the earlier result.
    EXPECT_EQ(field(), "你好hello");
    EXPECT_EQ(monitor->lastKeyNote(), "hotkey skip=engine-reject");
}

TEST_F(EventMonitorTest, UndoHotkeyRestoresTheTypedText) {
    type("su3cl3  ");
    ASSERT_EQ(field(), "你好");
    press(KeyCode::z, Flag::control | Flag::option);
    // One space comes back, not two: the second was swallowed as the trigger and never reached the
    // field.
    EXPECT_EQ(field(), "su3cl3 ");
    // An undo counts as well: one conversion and one undo make two.
    EXPECT_EQ(monitor->converts(), 2);
    EXPECT_FALSE(monitor->canUndo());

    // Nothing left to undo: still swallowed, nothing typed.
    const std::size_t received = notes->received().size();
    press(KeyCode::z, Flag::control | Flag::option);
    // An unchanged count shows that the hotkey itself did not reach the application.
    EXPECT_EQ(notes->received().size(), received);
    EXPECT_EQ(field(), "su3cl3 ");
    EXPECT_EQ(monitor->converts(), 2);
}

TEST_F(EventMonitorTest, CommandZUndoesOnlyRightAfterAConversion) {
    type("su3cl3  ");
    press(KeyCode::z, Flag::command);
    EXPECT_EQ(field(), "su3cl3 ");
    // The last event received is one of the monitor's own, so the application did not see the
    // user's Super+Z and cannot undo a second time by itself.
    EXPECT_TRUE(notes->received().back().userData == sim::kOwnEventMarker);

    // Nothing to undo: the application gets Super+Z.
    press(KeyCode::z, Flag::command);
    EXPECT_EQ(notes->received().back().keyCode, KeyCode::z);
    EXPECT_EQ(notes->received().back().flags, Flag::command);
    EXPECT_EQ(monitor->converts(), 2);
}

// The modifiers have to match exactly. Control+Option+Z is the undo hotkey, but with Command added
// it is just another key for the application.
TEST_F(EventMonitorTest, CommandZVariantsPassAsABoundaryThatEndsTheUndo) {
    for (sim::EventFlags modifiers :
         {Flag::command | Flag::shift, Flag::command | Flag::control | Flag::option, Flag::command | Flag::option}) {
        SCOPED_TRACE(modifiers);
        // Only the field needs clearing between rounds: the chord that closed the previous round
        // also ended the run.
        notes->field().clear();
        type("su3cl3  ");
        ASSERT_EQ(field(), "你好");
        press(KeyCode::z, modifiers);
        EXPECT_EQ(notes->received().back().flags, modifiers);
        EXPECT_EQ(field(), "你好");
        // The application may have changed its text (Super+Shift+Z redoes there).
        EXPECT_FALSE(monitor->canUndo());
    }
}

TEST_F(EventMonitorTest, TypingAfterAConversionEndsItsUndo) {
    type("su3cl3  a");
    // An undo now would delete the wrong characters: two deletes for "你好" would take "a" and "好"
    // from "你好a".
    EXPECT_FALSE(monitor->canUndo());
    press(KeyCode::z, Flag::command);
    EXPECT_EQ(field(), "你好a");
    EXPECT_EQ(notes->received().back().flags, Flag::command);
}

TEST_F(EventMonitorTest, DeletePassesAndShortensTheRun) {
    type("su3cx");
    press(KeyCode::deleteKey);
    EXPECT_EQ(field(), "su3c");
    EXPECT_EQ(monitor->lastKeyNote(), "raw code=51 auto=true");
    // The buffer has to follow the field. With "x" dropped from both, these keys complete "su3cl3
    // " and the last space converts it; a stale "x" would leave "su3cxl3 " to the engine.
    type("l3  ");
    EXPECT_EQ(field(), "你好");
}

// The Return after each key serves as a probe: its log line prints the buffer, which is empty only
// if the key before it ended the run.
TEST_F(EventMonitorTest, BoundaryKeysAndClicksEndTheRun) {
    for (std::uint16_t code : {KeyCode::tab, KeyCode::escape, KeyCode::leftArrow, KeyCode::home, KeyCode::end,
                               KeyCode::pageUp, KeyCode::pageDown, KeyCode::forwardDelete, KeyCode::f1}) {
        SCOPED_TRACE(code);
        type("su3");
        press(code);
        press(KeyCode::returnKey);
        EXPECT_EQ(lastLog(), "00:00:00.000 return buf=\"\" skip=empty front=com.example.notes");
    }
    type("su3");
    press(KeyCode::a, Flag::control);  // any other Control combination
    press(KeyCode::returnKey);
    EXPECT_EQ(lastLog(), "00:00:00.000 return buf=\"\" skip=empty front=com.example.notes");

    // Empties the field of what the loop left there, so that the click position counts from the
    // start of "su3".
    notes->field().clear();
    type("su3");
    desktop.click(1);
    EXPECT_EQ(notes->field().caret(), 1u);  // the click reached the application
    type("cl3  ");
    // Only the start of the line is compared. "cl3 " without "su3" proves that the click ended the
    // run, whatever the engine made of the rest.
    EXPECT_EQ(lastLog().find("00:00:00.000 space buf=\"cl3 \""), 0u);
}

TEST_F(EventMonitorTest, KeyWithoutTextTakesTheLayoutCharacterUnlessShifted) {
    desktop.press(1, 0, u"");  // the "s" key, reporting no text
    // buf is the length before the key is added: 0 for this "s", and 1 by the time "é" arrives.
    EXPECT_EQ(monitor->lastKeyNote(), "text=s buf=0");
    // With Shift held the plain layout character could be the wrong one, so the key passes without
    // becoming input.
    desktop.press(1, Flag::shift, u"");
    EXPECT_EQ(monitor->lastKeyNote(), "raw code=1 auto=true");
    desktop.press(24, 0, u"");  // "=" has no entry: passed, no input
    EXPECT_EQ(monitor->lastKeyNote(), "raw code=24 auto=true");
    desktop.press(KeyCode::c, 0, u"é");
    // Still 1: the two keys passed in between neither lengthened the run nor ended it.
    EXPECT_EQ(monitor->lastKeyNote(), "text=é buf=1");
    EXPECT_EQ(monitor->keysSeen(), 4);
}

TEST_F(EventMonitorTest, FlagsChangedAndMarkedEventsPassUntouched) {
    const std::int64_t seen = monitor->keysSeen();
    desktop.eventTaps().inject(sim::SimEvent::ofType(sim::EventType::flagsChanged, Flag::shift));
    // Key code and text differ, so the "q" in the field can only come from the event's text.
    sim::SimEvent marked = sim::SimEvent::key(KeyCode::a, true, 0, u"q");
    marked.setUserData(sim::kOwnEventMarker);
    desktop.eventTaps().inject(marked);
    EXPECT_EQ(monitor->keysSeen(), seen);
    EXPECT_EQ(field(), "q");
    press(KeyCode::returnKey);
    // The marked "q" is in the field but not in the buffer. If marked events were fed to the run,
    // the monitor would take its own typing for the user's.
    EXPECT_EQ(lastLog(), "00:00:00.000 return buf=\"\" skip=empty front=com.example.notes");
}

TEST_F(EventMonitorTest, KeysSeenCountsKeyDownsOnly) {
    type("ab");
    press(KeyCode::z, Flag::command);
    desktop.click();
    // Two letters and the Super+Z make three; the key releases and the click add nothing.
    EXPECT_EQ(monitor->keysSeen(), 3);
    EXPECT_EQ(monitor->lastKeyNote(), "raw code=6 auto=true");
}

TEST_F(EventMonitorTest, ActivationEndsTheRunAndNamesTheNewFront) {
    type("su3");
    desktop.workspace().activate(*terminal);
    desktop.settle();
    type("cl3");
    press(KeyCode::returnKey);
    // "su3" stayed behind in the first application, and only the keys typed here are converted or
    // refused here.
    EXPECT_EQ(field(terminal), "cl3\n");
    EXPECT_EQ(lastLog().find("00:00:00.000 return buf=\"cl3\""), 0u);
    EXPECT_NE(lastLog().find("front=com.example.terminal"), std::string::npos);

    // An activation notice without an identifier leaves none; the workspace
    // has none to offer either.
    sim::SimApplication& anonymous = desktop.workspace().addApplication(std::nullopt, "Anonymous");
    desktop.workspace().activate(anonymous);
    desktop.settle();
    type("su3cl3 ");
    space();
    EXPECT_EQ(field(&anonymous), "你好");
    // The question mark stands for a missing identifier. The terminal's name must not linger from
    // the activation before.
    EXPECT_EQ(lastLog(), "00:00:00.000 space buf=\"su3cl3 \" ok -> 你好 front=?");
}

TEST_F(EventMonitorTest, MenuCommandsConvertAndUndoThroughTheSystemStream) {
    type("su3cl3");
    const std::size_t proxyPosts = desktop.eventTaps().postedThroughProxy();
    monitor->convertNow();
    desktop.settle();
    EXPECT_EQ(field(), "你好");
    // A menu command does not start from a key event passing through the tap, so its edit is
    // posted to the system stream instead of through the tap's proxy.
    EXPECT_EQ(desktop.eventTaps().postedThroughProxy(), proxyPosts);
    EXPECT_EQ(desktop.eventTaps().postedToSystem(),
              16u);                     // six Delete presses and two characters, down and up
    EXPECT_EQ(monitor->keysSeen(), 6);  // the posted events came back marked and were passed
    EXPECT_TRUE(monitor->canUndo());
    monitor->undoNow();
    desktop.settle();
    // No space was typed before this conversion, so the undo restores the six keys alone.
    EXPECT_EQ(field(), "su3cl3");
    EXPECT_FALSE(monitor->canUndo());
    EXPECT_EQ(monitor->converts(), 2);
}

}  // namespace
}  // namespace tolva::test
