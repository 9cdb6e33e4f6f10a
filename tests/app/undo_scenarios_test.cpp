#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "event_monitor_bed.h"
#include "platform/text.h"
#include "sim/sim_running_applications.h"

// Undo on the simulated desktop, scenario by scenario: the field's text right
// before the undo and after it. An undo deletes only what the program typed
// and restores exactly what the user typed, or does nothing at all.
namespace tolva::test {
namespace {

constexpr const char* kPlainLayout = "keyboard-us";
constexpr const char* kZhuyin = "chewing";

// The monitor wired as the application wires it: the switch to Zhuyin after
// each conversion (the default setting) with the way back, and activation of
// the converted application for an undo from the own window.
class UndoBed : public MonitorBed {
public:
    void SetUp() override {
        MonitorBed::SetUp();
        addInputMethods();
        monitor->setApplicationActivator([this](const platform::FocusedApplication& application) {
            const sim::RunningApplication target{application.identifier, application.name, application.processId};
            return running.activate(target, sim::ActivationOptions::ignoringOtherApps);
        });
    }

    // A key that carries this text, as emoji pickers and text expanders send it.
    void pressText(std::string_view text) { desktop.press(KeyCode::a, 0, platform::utf16FromUtf8(text)); }
    void activate(sim::SimApplication* application) {
        desktop.workspace().activate(*application);
        desktop.settle();
    }
    std::optional<std::string> currentSource() { return desktop.inputMethods().currentIdentifier(); }
    void setCurrentSource(const char* identifier) { desktop.inputMethods().setCurrent(identifier); }

    sim::SimRunningApplications running{desktop.workspace()};
};

enum class UndoBy { controlOptionZ, commandZ, menu };

struct UndoScenario {
    const char* name;
    std::function<void(UndoBed&)> steps;  // in the notes field, which starts empty
    std::string fieldBefore;              // the notes field right before the undo
    UndoBy undoBy;
    std::string fieldAfter;
};

class UndoScenarioTest : public UndoBed, public ::testing::WithParamInterface<UndoScenario> {};

TEST_P(UndoScenarioTest, FieldBeforeAndAfterUndo) {
    const UndoScenario& c = GetParam();
    c.steps(*this);
    desktop.advance(0.5);  // the switch and its focus pulse have run
    ASSERT_EQ(field(), c.fieldBefore);
    switch (c.undoBy) {
        case UndoBy::controlOptionZ: press(KeyCode::z, Flag::control | Flag::option); break;
        case UndoBy::commandZ: press(KeyCode::z, Flag::command); break;
        case UndoBy::menu:
            monitor->undoNow();
            desktop.settle();
            break;
    }
    EXPECT_EQ(field(), c.fieldAfter);
    EXPECT_FALSE(monitor->canUndo());
}

void typeKeys(UndoBed& bed, std::string_view keys) { bed.type(keys); }
// Without the switch to Zhuyin after each conversion: keys typed afterwards
// reach a plain layout.
void switchOff(UndoBed& bed) { bed.settings.setBool(app::SettingsStore::kSwitchToChineseIMEKey, false); }

INSTANTIATE_TEST_SUITE_P(
    Undo, UndoScenarioTest,
    ::testing::Values(
        // Conversions that undo as they always did.
        UndoScenario{"DoubleSpace", [](UndoBed& b) { typeKeys(b, "su3cl3  "); }, "你好", UndoBy::controlOptionZ,
                     "su3cl3 "},
        UndoScenario{"DoubleSpaceCommandZ", [](UndoBed& b) { typeKeys(b, "su3cl3  "); }, "你好", UndoBy::commandZ,
                     "su3cl3 "},
        UndoScenario{"DoubleSpaceFromTheMenu", [](UndoBed& b) { typeKeys(b, "su3cl3  "); }, "你好", UndoBy::menu,
                     "su3cl3 "},
        UndoScenario{"ManualHotkey",
                     [](UndoBed& b) {
                         typeKeys(b, "su3cl3");
                         b.press(KeyCode::c, Flag::control | Flag::option);
                     },
                     "你好", UndoBy::controlOptionZ, "su3cl3"},
        UndoScenario{"AfterEarlierText",
                     [](UndoBed& b) {
                         typeKeys(b, "ok");
                         b.press(KeyCode::tab);
                         typeKeys(b, "su3cl3  ");
                     },
                     "ok\t你好", UndoBy::controlOptionZ, "ok\tsu3cl3 "},
        // Spaces typed after the conversion stay behind the restored keys.
        UndoScenario{"OneMoreSpace",
                     [](UndoBed& b) {
                         switchOff(b);
                         typeKeys(b, "5j/jp6   ");
                     },
                     "中文 ", UndoBy::controlOptionZ, "5j/jp6  "},
        UndoScenario{"TwoMoreSpaces",
                     [](UndoBed& b) {
                         switchOff(b);
                         typeKeys(b, "5j/jp6    ");
                     },
                     "中文  ", UndoBy::commandZ, "5j/jp6   "},
        UndoScenario{"SpaceAfterTheHotkey",
                     [](UndoBed& b) {
                         switchOff(b);
                         typeKeys(b, "su3cl3");
                         b.press(KeyCode::c, Flag::control | Flag::option);
                         b.space();
                     },
                     "你好 ", UndoBy::controlOptionZ, "su3cl3 "},
        // A key typed into the switched-to input method, a space included,
        // may have been composed there: nothing is undone.
        UndoScenario{"SpaceIntoTheSwitchedInputMethod", [](UndoBed& b) { typeKeys(b, "5j/jp6   "); }, "中文 ",
                     UndoBy::controlOptionZ, "中文 "},
        // The Return has passed: nothing before the line break is touched.
        UndoScenario{"ReturnConversion",
                     [](UndoBed& b) {
                         typeKeys(b, "su3cl3");
                         b.press(KeyCode::returnKey);
                     },
                     "你好\n", UndoBy::controlOptionZ, "你好\n"},
        UndoScenario{"ReturnConversionCommandZ",
                     [](UndoBed& b) {
                         typeKeys(b, "su3cl3");
                         b.press(KeyCode::returnKey);
                     },
                     "你好\n", UndoBy::commandZ, "你好\n"},
        UndoScenario{"ReturnAfterADoubleSpace",
                     [](UndoBed& b) {
                         typeKeys(b, "su3cl3  ");
                         b.press(KeyCode::returnKey);
                     },
                     "你好\n", UndoBy::controlOptionZ, "你好\n"},
        UndoScenario{"TypingAfterwards", [](UndoBed& b) { typeKeys(b, "su3cl3  a"); }, "你好a", UndoBy::controlOptionZ,
                     "你好a"},
        UndoScenario{"DeleteAfterwards",
                     [](UndoBed& b) {
                         typeKeys(b, "su3cl3   ");
                         b.press(KeyCode::deleteKey);
                     },
                     "你好", UndoBy::controlOptionZ, "你好"},
        // Anything that may move the caret ends the undo.
        UndoScenario{"ClickElsewhere",
                     [](UndoBed& b) {
                         typeKeys(b, "Dear Alice,");
                         b.press(KeyCode::returnKey);
                         typeKeys(b, "su3cl3  ");
                         b.desktop.click(2);
                     },
                     "Dear Alice,\n你好", UndoBy::commandZ, "Dear Alice,\n你好"},
        UndoScenario{"ClickElsewhereHotkey",
                     [](UndoBed& b) {
                         typeKeys(b, "Dear Alice,");
                         b.press(KeyCode::returnKey);
                         typeKeys(b, "su3cl3  ");
                         b.desktop.click(2);
                     },
                     "Dear Alice,\n你好", UndoBy::controlOptionZ, "Dear Alice,\n你好"},
        UndoScenario{"ArrowLeft",
                     [](UndoBed& b) {
                         typeKeys(b, "su3cl3  ");
                         b.press(KeyCode::leftArrow);
                     },
                     "你好", UndoBy::controlOptionZ, "你好"},
        UndoScenario{"HomeThenEnd",
                     [](UndoBed& b) {
                         typeKeys(b, "su3cl3  ");
                         b.press(KeyCode::home);
                         b.press(KeyCode::end);
                     },
                     "你好", UndoBy::controlOptionZ, "你好"},
        UndoScenario{"AwayToAnotherApplicationAndBack",
                     [](UndoBed& b) {
                         typeKeys(b, "su3cl3  ");
                         b.activate(b.terminal);
                         b.activate(b.notes);
                     },
                     "你好", UndoBy::controlOptionZ, "你好"},
        // The switch to Zhuyin after the conversion does not stand in the way.
        UndoScenario{"SwitchMadeZhuyinCurrent", [](UndoBed& b) { typeKeys(b, "su3cl3  "); }, "你好", UndoBy::commandZ,
                     "su3cl3 "},
        // This program's own window in front: the undo goes to the notes.
        UndoScenario{"OwnWindowMenu",
                     [](UndoBed& b) {
                         typeKeys(b, "su3cl3  ");
                         b.activate(b.own);
                     },
                     "你好", UndoBy::menu, "su3cl3 "},
        UndoScenario{"OwnWindowHotkey",
                     [](UndoBed& b) {
                         typeKeys(b, "su3cl3  ");
                         b.activate(b.own);
                     },
                     "你好", UndoBy::controlOptionZ, "su3cl3 "},
        UndoScenario{"OwnWindowClickedThenBackHere",
                     [](UndoBed& b) {
                         typeKeys(b, "su3cl3  ");
                         b.activate(b.own);
                         b.desktop.click();
                         b.activate(b.notes);
                     },
                     "你好", UndoBy::controlOptionZ, "你好"},
        UndoScenario{"OwnWindowLeftByTheKeyboard",
                     [](UndoBed& b) {
                         typeKeys(b, "su3cl3  ");
                         b.activate(b.own);
                         b.activate(b.notes);
                     },
                     "你好", UndoBy::controlOptionZ, "su3cl3 "},
        // Characters of several scalar values.
        UndoScenario{"SkinToneEmojiInTheRunIsNotConverted",
                     [](UndoBed& b) {
                         typeKeys(b, "Hi Bob");
                         b.pressText("\U0001F44D\U0001F3FD");
                         typeKeys(b, "su3cl3  ");
                     },
                     "Hi Bob\U0001F44D\U0001F3FDsu3cl3  ", UndoBy::controlOptionZ,
                     "Hi Bob\U0001F44D\U0001F3FDsu3cl3  "},
        UndoScenario{"SkinToneEmojiBeforeTheRun",
                     [](UndoBed& b) {
                         typeKeys(b, "Hi Bob");
                         b.pressText("\U0001F44D\U0001F3FD");
                         b.press(KeyCode::rightArrow);
                         typeKeys(b, "su3cl3  ");
                     },
                     "Hi Bob\U0001F44D\U0001F3FD你好", UndoBy::controlOptionZ, "Hi Bob\U0001F44D\U0001F3FDsu3cl3 "},
        UndoScenario{"RunAfterALetterThenACombiningAccent",
                     [](UndoBed& b) {
                         typeKeys(b, "e");
                         b.press(KeyCode::rightArrow);
                         b.pressText("\u0301");
                         typeKeys(b, "su3cl3  ");
                     },
                     "e\u0301su3cl3  ", UndoBy::controlOptionZ, "e\u0301su3cl3  "}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

using UndoTest = UndoBed;

TEST_F(UndoTest, AfterTheSwitchTheUndoReturnsToThePlainLayout) {
    typeKeys(*this, "su3cl3  ");
    ASSERT_EQ(currentSource(), std::string(kZhuyin));
    ASSERT_TRUE(monitor->imeBlocked());
    ASSERT_TRUE(monitor->canUndo());

    press(KeyCode::z, Flag::control | Flag::option);
    EXPECT_EQ(field(), "su3cl3 ");
    EXPECT_EQ(currentSource(), std::string(kPlainLayout));
    EXPECT_FALSE(monitor->imeBlocked());
    EXPECT_EQ(monitor->lastKeyNote(), "convert del=2 -> su3cl3 ");
    // The next keys reach the session on the plain layout again.
    type("a");
    EXPECT_EQ(field(), "su3cl3 a");
    EXPECT_EQ(monitor->lastKeyNote(), "text=a buf=0");
}

TEST_F(UndoTest, AKeyTypedIntoTheInputMethodEndsTheUndo) {
    typeKeys(*this, "su3cl3  ");
    ASSERT_TRUE(monitor->imeBlocked());
    type("a");  // the input method composes it; the run and the record end
    EXPECT_FALSE(monitor->canUndo());
    press(KeyCode::z, Flag::control | Flag::option);
    EXPECT_EQ(currentSource(), std::string(kZhuyin));
    EXPECT_EQ(field(), "你好a");
}

TEST_F(UndoTest, UndoFromTheOwnWindowWaitsForTheConvertedApplication) {
    typeKeys(*this, "su3cl3  ");
    activate(own);
    EXPECT_TRUE(monitor->canUndo());
    // Keys typed into the own window change nothing elsewhere and end nothing.
    type("abc");
    monitor->convertNow();
    EXPECT_EQ(field(own), "abc");
    EXPECT_TRUE(monitor->canUndo());

    ASSERT_TRUE(monitor->undoNow());
    EXPECT_FALSE(monitor->canUndo());  // on its way: a second press does nothing
    EXPECT_FALSE(monitor->undoNow());
    desktop.settle();
    EXPECT_EQ(desktop.workspace().front(), notes);
    EXPECT_EQ(field(), "su3cl3 ");
    EXPECT_EQ(field(own), "abc");
    EXPECT_FALSE(monitor->canUndo());
}

// The simulated focus with moments where nothing has it, as a window manager reports between two
// windows.
class FocusWithGaps final : public platform::FocusTracker {
public:
    explicit FocusWithGaps(platform::FocusTracker& inner)
        : inner_(inner), forwarding_(inner.observeFocus([this](const std::optional<platform::FocusedApplication>& a) {
              nowhere_ = false;
              observers_.notify(a);
          })) {}

    std::optional<platform::FocusedApplication> focusedApplication() const override {
        return nowhere_ ? std::nullopt : inner_.focusedApplication();
    }
    util::Subscription observeFocus(Observer observer) override { return observers_.add(std::move(observer)); }
    bool activate(const platform::FocusedApplication& application) override { return inner_.activate(application); }

    void goNowhere() {
        nowhere_ = true;
        observers_.notify(std::nullopt);
    }

private:
    platform::FocusTracker& inner_;
    bool nowhere_ = false;
    util::ObserverList<const std::optional<platform::FocusedApplication>&> observers_;
    util::Subscription forwarding_;
};

TEST_F(UndoTest, AMomentWithoutFocusOnTheWayToTheOwnWindowKeepsTheUndo) {
    FocusWithGaps focus(desktop.focus());
    const platform::MonitorRoles sim = desktop.monitorRoles();
    monitor =
        std::make_unique<app::EventMonitor>(app::engineConverter(sharedEngine()), settings,
                                            platform::MonitorRoles{sim.loop, sim.clock, sim.keys, sim.text, focus,
                                                                   sim.inputMethods, sim.secureInput, sim.readiness});
    monitor->ensureRunning();
    monitor->setApplicationActivator([&focus](const platform::FocusedApplication& a) { return focus.activate(a); });

    typeKeys(*this, "su3cl3  ");
    focus.goNowhere();
    activate(own);
    EXPECT_TRUE(monitor->canUndo());
    ASSERT_TRUE(monitor->undoNow());
    desktop.settle();
    EXPECT_EQ(desktop.workspace().front(), notes);
    EXPECT_EQ(field(), "su3cl3 ");

    // Back to the converted application through such a moment, a new conversion still undoes.
    typeKeys(*this, "5j/jp6  ");
    focus.goNowhere();
    activate(own);
    focus.goNowhere();
    activate(notes);
    press(KeyCode::z, Flag::control | Flag::option);
    EXPECT_EQ(field(), "su3cl3 5j/jp6 ");
}

TEST_F(UndoTest, UndoFromTheOwnWindowIsNotOfferedWhenItCannotReachTheApplication) {
    typeKeys(*this, "su3cl3  ");
    activate(own);
    monitor->setApplicationActivator(nullptr);
    EXPECT_FALSE(monitor->canUndo());
    EXPECT_FALSE(monitor->undoNow());
    EXPECT_EQ(field(), "你好");

    // The application has gone: the undo fails once and is not offered any more.
    monitor->setApplicationActivator([this](const platform::FocusedApplication& application) {
        return running.activate({application.identifier, application.name, application.processId},
                                sim::ActivationOptions::ignoringOtherApps);
    });
    EXPECT_TRUE(monitor->canUndo());
    running.markEnded(notes->processIdentifier());
    EXPECT_FALSE(monitor->undoNow());
    EXPECT_FALSE(monitor->canUndo());
    EXPECT_EQ(field(), "你好");
}

TEST_F(UndoTest, UndoFromTheOwnWindowGivesUpWhenAnotherApplicationComesFirst) {
    typeKeys(*this, "su3cl3  ");
    activate(own);
    ASSERT_TRUE(monitor->undoNow());
    // The activation asked for is overtaken before its notice arrives.
    desktop.workspace().activate(*terminal);
    desktop.settle();
    EXPECT_EQ(field(terminal), "");
    EXPECT_EQ(field(), "你好");
    EXPECT_FALSE(monitor->canUndo());
}

TEST_F(UndoTest, UndoNeverTypesIntoAnApplicationThatCameToTheFrontUnnoticed) {
    for (const sim::EventFlags modifiers : {Flag::control | Flag::option, Flag::command}) {
        SCOPED_TRACE(modifiers);
        activate(notes);
        notes->field().clear();
        setCurrentSource(kPlainLayout);
        typeKeys(*this, "su3cl3  ");
        desktop.workspace().activate(*terminal);  // its notice is still queued
        press(KeyCode::z, modifiers);
        EXPECT_EQ(field(terminal), "");
        EXPECT_EQ(field(), "你好");
        EXPECT_FALSE(monitor->canUndo());
    }
    activate(notes);
    setCurrentSource(kPlainLayout);
    typeKeys(*this, "su3cl3  ");
    desktop.workspace().activate(*terminal);
    EXPECT_FALSE(monitor->undoNow());
    desktop.settle();
    EXPECT_EQ(field(terminal), "");
}

}  // namespace
}  // namespace tolva::test
