/*
 * Exercises the simulated desktop through the platform roles that the keyboard monitor relies on:
 * key source, text output, timers, focus and input methods. Keys pressed on the desktop come to a
 * listener as neutral events, and its verdict decides whether the front application gets them.
 * Text output works the other way, sending its own events into the same stream, where they come
 * back marked as own. Edits and focus changes are reported only once the queue has run, so most
 * tests settle the desktop before checking.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/key_codes.h"
#include "sim/sim_desktop.h"

// The simulated desktop's implementations of the desktop roles, as the keyboard monitor uses them.
namespace tolva::sim {
namespace {

using platform::KeyEvent;
using platform::KeyId;
using platform::KeyVerdict;
using platform::Modifier;
namespace Flag = sim::ModifierFlags;

// Records what the key source reports and answers with a fixed verdict.
class Recorder final : public platform::KeyListener {
public:
    KeyVerdict keyPressed(const KeyEvent& event) override {
        keys.push_back(event);
        return verdict;
    }
    void caretMayHaveMoved() override { ++caretMoves; }

    std::vector<KeyEvent> keys;
    int caretMoves = 0;
    // Passes everything unless a test sets it otherwise; it applies to all keys that follow.
    KeyVerdict verdict = KeyVerdict::pass;
};

class SimRolesTest : public ::testing::Test {
protected:
    void SetUp() override {
        notes = &desktop.workspace().addApplication(std::string("com.example.notes"), "Notes");
        desktop.workspace().activate(*notes);
        // Delivers the notice of this activation now, so an observer added in a test does not
        // receive it later.
        desktop.settle();
    }

    SimDesktop desktop;
    SimApplication* notes = nullptr;
    Recorder listener;
};

TEST_F(SimRolesTest, KeysArriveAsPlatformNeutralEvents) {
    ASSERT_TRUE(desktop.keys().start(listener));
    // The native option key arrives as alt, and the latin letter stays z whatever modifiers are
    // held.
    desktop.press(KeyCode::z, Flag::control | Flag::option);
    desktop.press(KeyCode::space, Flag::shift);
    desktop.press(KeyCode::returnKey, 0);
    desktop.press(KeyCode::f1, 0);
    // A click is reported as a possible caret move, not as a key, so the list below holds four
    // keys and not five.
    desktop.click();
    ASSERT_EQ(listener.keys.size(), 4u);
    EXPECT_EQ(listener.keys[0].key, KeyId::other);
    EXPECT_EQ(listener.keys[0].latin, 'z');
    EXPECT_EQ(listener.keys[0].modifiers, Modifier::control | Modifier::alt);
    EXPECT_EQ(listener.keys[0].nativeCode, KeyCode::z);
    EXPECT_EQ(listener.keys[1].key, KeyId::space);
    EXPECT_EQ(listener.keys[1].modifiers, platform::Modifiers(Modifier::shift));
    EXPECT_EQ(listener.keys[2].key, KeyId::returnKey);
    EXPECT_EQ(listener.keys[3].key, KeyId::functionKey);
    EXPECT_EQ(listener.caretMoves, 1);
    EXPECT_EQ(desktop.keys().editingModifier(), Modifier::super);
}

TEST_F(SimRolesTest, KeptKeysNeverReachTheApplicationUnlessTheSourceCouldNotKeepThem) {
    ASSERT_TRUE(desktop.keys().start(listener));
    listener.verdict = KeyVerdict::keep;
    desktop.typeText("ab");
    EXPECT_EQ(notes->field().text(), "");
    EXPECT_TRUE(listener.keys.back().keepable);

    // A source that keeps only claimed keys lets the others through, and says so.
    desktop.keys().setKeepableOnlyWhenClaimed(true);
    // A claim is a chord: the space key, no letter and no modifiers.
    const platform::KeyChord space{KeyId::space, 0, {}};
    desktop.keys().keepOnly(std::span(&space, 1));
    // The listener still answers keep for both keys, but c was not claimed, so it reaches the
    // field anyway. Only the space is held back.
    desktop.typeText("c ");
    EXPECT_EQ(notes->field().text(), "c");
    EXPECT_FALSE(listener.keys[listener.keys.size() - 2].keepable);
    EXPECT_TRUE(listener.keys.back().keepable);
}

TEST_F(SimRolesTest, TextOutputReplacesBeforeTheCaretAndReportsLater) {
    notes->field().insert("su3cl3 ");
    std::vector<platform::EditResult> results;
    KeyEvent enter;
    enter.key = KeyId::returnKey;
    enter.text = "\r";
    // Takes away the seven characters before the caret, six keys and a space, puts in 你好 and then
    // sends the Enter key on, which adds the line break.
    desktop.textOutput().replaceBeforeCaret({7, "你好", enter},
                                            [&](const platform::EditResult& result) { results.push_back(result); });
    EXPECT_TRUE(results.empty());  // never inside the call
    EXPECT_TRUE(desktop.textOutput().isBusy());
    desktop.settle();
    EXPECT_EQ(notes->field().text(), "你好\n");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, platform::EditOutcome::applied);
    EXPECT_FALSE(desktop.textOutput().isBusy());

    // Three events are too few for one deletion and two new characters, so the edit ends as
    // failed, with a detail text, and the callback still runs.
    desktop.eventTaps().setEventCreationBudget(3);
    desktop.textOutput().replaceBeforeCaret({1, "甲乙", std::nullopt},
                                            [&](const platform::EditResult& result) { results.push_back(result); });
    desktop.settle();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].outcome, platform::EditOutcome::failed);
    EXPECT_FALSE(results[1].detail.empty());
}

TEST_F(SimRolesTest, OwnEventsComeBackMarked) {
    ASSERT_TRUE(desktop.keys().start(listener));
    // The callback may be null when nobody needs the result.
    desktop.textOutput().replaceBeforeCaret({0, "a", std::nullopt}, nullptr);
    desktop.settle();
    ASSERT_FALSE(listener.keys.empty());
    EXPECT_TRUE(listener.keys.back().own);
    desktop.typeText("b");
    EXPECT_FALSE(listener.keys.back().own);
}

TEST_F(SimRolesTest, TimersRunAtTheirTimeAndNotOnceCancelled) {
    std::vector<std::string> ran;
    auto once = desktop.loop().after(0.5, [&] { ran.push_back("once"); });
    int ticks = 0;
    // Declared before it is assigned because the callback captures it by reference and cancels the
    // timer from inside its own third tick.
    std::unique_ptr<platform::Timer> repeating;
    repeating = desktop.loop().every(0.25, [&] {
        if (++ticks == 3) repeating->cancel();
    });
    auto cancelled = desktop.loop().after(0.1, [&] { ran.push_back("cancelled"); });
    // Destroying the handle cancels the timer, so the handle called once has to stay alive until
    // its time has come.
    cancelled.reset();
    desktop.advance(0.4);
    EXPECT_TRUE(ran.empty());
    desktop.advance(0.2);
    EXPECT_EQ(ran, std::vector<std::string>{"once"});
    // Without the cancel there would have been 22 ticks by now, at 5.6 s; the count stops at the
    // third, at 0.75 s.
    desktop.advance(5);
    EXPECT_EQ(ticks, 3);
}

TEST_F(SimRolesTest, FocusFollowsTheFrontApplication) {
    auto& terminal = desktop.workspace().addApplication(std::string("com.example.terminal"), "Terminal");
    std::vector<std::string> seen;
    auto subscription = desktop.focus().observeFocus(
        [&](const auto& application) { seen.push_back(application ? application->identifier : "none"); });
    // Observing does not report the present application; it has to be asked for.
    EXPECT_EQ(desktop.focus().focusedApplication()->identifier, "com.example.notes");
    desktop.workspace().activate(terminal);
    desktop.settle();
    EXPECT_EQ(seen, (std::vector<std::string>{"com.example.terminal"}));
    // Focus is gone at once, but its notice is still waiting when the subscription ends, so none
    // is never recorded.
    desktop.workspace().deactivateAll();
    EXPECT_FALSE(desktop.focus().focusedApplication());
    subscription.reset();
    desktop.workspace().activate(*notes);
    desktop.settle();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SimRolesTest, InputMethodsSelectAndReportTheirKind) {
    SimInputMethods& methods = desktop.inputMethods();
    // The first method added becomes the current one without a select(), and adding is finished
    // before the observer is set up.
    methods.addMethod({"keyboard-us", "English (US)", {"en"}, platform::InputMethodKind::plainLayout});
    methods.addMethod({"chewing", "Chewing", {"zh_TW"}, platform::InputMethodKind::inputMethod});
    int changes = 0;
    auto subscription = methods.observeChanges([&] { ++changes; });
    EXPECT_EQ(methods.currentKind(), platform::InputMethodKind::plainLayout);
    EXPECT_TRUE(methods.select("chewing"));
    EXPECT_EQ(methods.currentKind(), platform::InputMethodKind::inputMethod);
    EXPECT_EQ(methods.currentIdentifier(), "chewing");
    // An unknown identifier is refused and leaves no trace: neither the list of selections nor the
    // count of changes grows.
    EXPECT_FALSE(methods.select("rime"));
    EXPECT_EQ(methods.selections(), std::vector<std::string>{"chewing"});
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace tolva::sim
