// The shell controller's commands, its status menu and its onboarding commands on the simulated
// desktop.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/settings_view_content.h"
#include "app/shell/status_panel_content.h"
#include "shell_controller_fixture.h"

namespace tolva::app {
namespace {

// Each test here begins with a started controller. It issues a command through perform, a menu
// choice or a direct call, then reads the effect in the model, the settings, the raw preferences
// and the simulated view. Typed text and changes of the front application take effect only once
// the desktop settles or time advances, so those steps come before the checks that need them.
class ShellControllerCommandsTest : public ShellControllerFixture {
protected:
    void SetUp() override { start(); }

    // Returns a reference into the given menu, so the menu must outlive its use; a temporary menu
    // serves only within one expression. A missing title throws, which ends the test with the
    // title in the message.
    const MenuItem& menuItem(const Menu& menu, std::string_view title) {
        const MenuItem* item = findMenuItem(menu, title);
        if (item == nullptr) throw std::runtime_error("no menu item " + std::string(title));
        return *item;
    }
    // Builds the menu afresh for each choice, so the item carries the state of that moment and
    // choosing the same title twice toggles there and back. The menu stays in a local because the
    // item refers into it during perform.
    void choose(std::string_view title) {
        const Menu menu = controller().statusMenu();
        controller().perform(menuItem(menu, title));
    }
};

// The cases share one controller and run in order, and some rest on what earlier ones left: "pause
// off" lets the 0.3 case show pause conversion being turned on, and "pause 1.0" supplies the
// length named in the last case.
TEST_F(ShellControllerCommandsTest, SettingCommandsStoreUpdateTheModelAndReport) {
    struct Case {
        const char* name;
        ShellCommand command;
        bool on;
        // Counts only for applyPauseSeconds. "pause on" passes 0 and still reports the 0.7 seconds
        // in force.
        double seconds;
        std::string feedback;
        // Runs after the command and compares the stored setting with the model, which have to
        // change together.
        std::function<bool()> check;
    };
    SettingsStore& settings = controller().settings();
    AppModel& m = model();
    const Case cases[] = {
        {"auto off", ShellCommand::applyAutoConvert, false, 0, "已關閉雙空白轉換",
         [&] { return !settings.autoConvert() && !m.autoConvert(); }},
        {"auto on", ShellCommand::applyAutoConvert, true, 0, "已開啟雙空白轉換",
         [&] { return settings.autoConvert() && m.autoConvert(); }},
        {"pause on", ShellCommand::applyPauseOnIdle, true, 0, "停頓轉換：開（0.7 秒）",
         [&] { return settings.pauseOnIdle() && m.pauseOnIdle(); }},
        {"pause off", ShellCommand::applyPauseOnIdle, false, 0, "已關閉停頓轉換",
         [&] { return !settings.pauseOnIdle() && !m.pauseOnIdle(); }},
        {"IME off", ShellCommand::applySwitchToChineseIME, false, 0, "轉完後不切輸入法",
         [&] { return !settings.switchToChineseIME() && !m.switchToChineseIME(); }},
        {"IME on", ShellCommand::applySwitchToChineseIME, true, 0, "轉完後會切中文輸入法",
         [&] { return m.switchToChineseIME(); }},
        {"pause 0.3 raised to 0.5, turns pause on", ShellCommand::applyPauseSeconds, false, 0.3, "停頓 0.5 秒 後自動轉",
         [&] {
             // Reads the raw preference, which shows that 0.3 was raised before it was stored and
             // not merely when read back. The command's on argument is false here, yet pause
             // conversion ends up on.
             return preferences.object("tolva.pauseSeconds") == platform::PreferenceValue::real(0.5) &&
                    m.pauseSeconds() == 0.5 && settings.pauseOnIdle() && m.pauseOnIdle();
         }},
        {"pause 1.0", ShellCommand::applyPauseSeconds, false, 1.0, "停頓 1 秒 後自動轉",
         [&] { return m.pauseSeconds() == 1.0; }},
        {"pause on with 1.0 stored", ShellCommand::applyPauseOnIdle, true, 0, "停頓轉換：開（1 秒）",
         [] { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller().perform(c.command, c.on, c.seconds);
        // The second argument is the failure flag: false for a command carried out, true for a
        // message that something could not be done.
        expectFeedback(c.feedback, false);
        EXPECT_TRUE(c.check());
    }
}

TEST_F(ShellControllerCommandsTest, ConvertAndUndo) {
    // These are the keys of the standard zhuyin layout for 你好: su3 gives the first syllable and
    // cl3 the second, with 3 as the tone key.
    desktop.typeText("su3cl3");
    controller().convertNow();
    desktop.settle();  // the edit reaches the application after the command
    expectFeedback("已送出手動轉換", false);
    EXPECT_TRUE(model().canUndo());
    EXPECT_EQ(terminal.field().text(), "你好");

    controller().undoNow();
    desktop.settle();
    expectFeedback("已還原上一筆", false);
    EXPECT_FALSE(model().canUndo());
    EXPECT_EQ(terminal.field().text(), "su3cl3");

    // Undo goes back one conversion only. The first undo used up the record, so this one reports
    // failure and leaves the typed keys alone.
    controller().undoNow();
    expectFeedback("目前沒有可還原的轉換", true);
    EXPECT_EQ(terminal.field().text(), "su3cl3");
}

// Each undo control (status menu item, status panel row, settings window button) is enabled
// exactly when pressing it undoes something, with this program's own window in front too: from
// there the converted application is brought back and the undo typed once it is in front.
struct UndoControlCase {
    // Becomes part of the test's name, so it must be unique and hold only characters GoogleTest
    // accepts there, such as letters and digits.
    const char* name;
    // Brings the desktop to the state under test; it runs after the controller has started and
    // before any control is read.
    std::function<void(sim::SimDesktop&, ShellController&, sim::SimApplication& own)> steps;
    bool enabled;
    // The terminal's text after undo was pressed. Where undo is disabled, this is simply what the
    // steps left there.
    std::string terminalAfter;
};

// Derives from the shared fixture and not from the class above, so the test body has to call
// start() itself.
class UndoControlTest : public ShellControllerFixture, public testing::WithParamInterface<UndoControlCase> {
protected:
    // Whether each control is enabled, in the order menu item, panel row, settings button.
    std::vector<bool> undoControls() {
        std::vector<bool> enabled;
        const Menu menu = controller().statusMenu();
        const MenuItem* item = findMenuItem(menu, "還原上一筆（Ctrl+Alt+Z）");
        // A missing menu item counts as disabled, so this entry is present in every result. A
        // missing panel row or settings button makes the list shorter instead, and the comparison
        // with three values then fails.
        enabled.push_back(item != nullptr && item->enabled);
        for (const StatusPanelRow& row : statusPanelContent(model())) {
            // Rows come in several kinds, and get_if yields null for the others. The undo row is
            // recognised by its command, so its wording may change freely.
            const auto* menuRow = std::get_if<MenuRow>(&row);
            if (menuRow != nullptr && menuRow->action == ShellCommand::undoNow) enabled.push_back(menuRow->enabled);
        }
        for (const auto& section : settingsViewContent(model()).sections) {
            for (const SettingsControl& control : section) {
                const auto* button = std::get_if<FormButton>(&control);
                if (button != nullptr && button->action == ShellCommand::undoNow) enabled.push_back(button->enabled);
            }
        }
        return enabled;
    }
};

// Leaves 你好 in the terminal with an undo record. Settling matters because the edit arrives after
// convertNow returns.
void convertInTerminal(sim::SimDesktop& desktop, ShellController& controller) {
    desktop.typeText("su3cl3");
    controller.convertNow();
    desktop.settle();
}

TEST_P(UndoControlTest, EnabledExactlyWhenPressingUndoes) {
    const UndoControlCase& c = GetParam();
    start();
    // Adding the application does not bring it to the front; the cases that need it there activate
    // it themselves.
    sim::SimApplication& own = desktop.workspace().addApplication("tolva", "tolva-app");
    c.steps(desktop, controller(), own);
    // No pulse has run since the steps: the controls follow at once.
    EXPECT_EQ(undoControls(), std::vector<bool>(3, c.enabled));

    controller().undoNow();
    // An accepted undo first reports that it is under way, even with the terminal already in
    // front. The message that it is done comes only after settling.
    expectFeedback(c.enabled ? "正在還原上一筆…" : "目前沒有可還原的轉換", !c.enabled);
    // The controls go off as soon as the undo is asked for, so it cannot be offered a second time
    // while the first is still to be typed.
    EXPECT_EQ(undoControls(), std::vector<bool>(3, false));  // on its way
    desktop.settle();
    if (c.enabled) expectFeedback("已還原上一筆", false);  // once it is typed
    EXPECT_EQ(terminal.field().text(), c.terminalAfter);
    EXPECT_EQ(undoControls(), std::vector<bool>(3, false));
    // After an undo the terminal must be in front, also when the request came from this program's
    // own window.
    if (c.enabled) {
        EXPECT_EQ(desktop.workspace().front(), &terminal);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ShellControllerCommands, UndoControlTest,
    testing::Values(UndoControlCase{"ConvertedInFront", [](auto& d, auto& c, auto&) { convertInTerminal(d, c); }, true,
                                    "su3cl3"},
                    UndoControlCase{"OwnWindowInFront",
                                    [](auto& d, auto& c, auto& own) {
                                        convertInTerminal(d, c);
                                        // Moving to this program's own window must keep the
                                        // record, unlike moving to any other application.
                                        d.workspace().activate(own);
                                        d.settle();
                                    },
                                    true, "su3cl3"},
                    UndoControlCase{"OwnWindowAfterAKeyEndedTheRecord",
                                    [](auto& d, auto& c, auto& own) {
                                        convertInTerminal(d, c);
                                        // One more key after the conversion ends the record, so
                                        // the text stays 你好a and no control offers undo.
                                        d.typeText("a");
                                        d.workspace().activate(own);
                                        d.settle();
                                    },
                                    false, "你好a"},
                    UndoControlCase{"OwnWindowWithNothingConverted",
                                    [](auto& d, auto&, auto& own) {
                                        // The keys are typed but never converted, so there is
                                        // nothing to undo and they stay as they are.
                                        d.typeText("su3cl3");
                                        d.workspace().activate(own);
                                        d.settle();
                                    },
                                    false, "su3cl3"},
                    UndoControlCase{"AnotherApplicationCameInBetween",
                                    [](auto& d, auto& c, auto& own) {
                                        convertInTerminal(d, c);
                                        d.workspace().activate(
                                            d.workspace().addApplication("com.example.Notes", "Notes"));
                                        // Settling here lets the move to Notes be noticed before
                                        // the next activation. Without it the two changes might be
                                        // seen as one, and the case would no longer differ from
                                        // OwnWindowInFront.
                                        d.settle();
                                        d.workspace().activate(own);
                                        d.settle();
                                    },
                                    false, "你好"}),
    [](const testing::TestParamInfo<UndoControlCase>& param) { return std::string(param.param.name); });

TEST_F(ShellControllerCommandsTest, AnUndoThatCannotBeTypedSaysSo) {
    // Asked for in this program's window: the converted application is brought back first, and a
    // password prompt takes the keyboard before the undo is typed.
    sim::SimApplication& own = desktop.workspace().addApplication("tolva", "tolva-app");
    convertInTerminal(desktop, controller());
    desktop.workspace().activate(own);
    desktop.settle();
    controller().undoNow();
    expectFeedback("正在還原上一筆…", false);
    // Comes after the request but before settling, so the undo has already been accepted when the
    // password prompt blocks it. The progress message must then give way to a failure.
    desktop.secureInput().setOn(true);
    desktop.settle();
    expectFeedback("無法還原上一筆", true);
    EXPECT_EQ(terminal.field().text(), "你好");
}

TEST_F(ShellControllerCommandsTest, WithoutAMonitorConvertReportsAndUndoFails) {
    // SetUp has already started a working controller. It is shut down first, and the engine error
    // is set before the second start so that this start meets it.
    controller().shutDown();
    engineError = Engine::Error{Engine::Error::Kind::missingResource, "lexicon.txt"};
    start();
    ASSERT_EQ(controller().monitor(), nullptr);
    controller().convertNow();
    // The command reports that it was sent even with no monitor to carry it out; that nothing was
    // converted shows in canUndo.
    expectFeedback("已送出手動轉換", false);
    EXPECT_FALSE(model().canUndo());
    controller().undoNow();
    expectFeedback("目前沒有可還原的轉換", true);
    const Menu menu = controller().statusMenu();
    EXPECT_FALSE(menuItem(menu, "還原上一筆（Ctrl+Alt+Z）").enabled);
    // Looked up by position because this line's title changes with the monitor's state.
    EXPECT_EQ(menu[12].title, "按鍵監聽失敗＝請關掉再開一次 Tolva");
}

// A new message must restart the clearing delay. At 4.0 seconds the second message is 2.0 old and
// still shown; at 4.4 it is 2.4 old and gone. Had the first message's timer survived, it would
// have cleared the second one before the check at 4.0.
TEST_F(ShellControllerCommandsTest, FeedbackClearsOnTheMainLoopsClock) {
    controller().applyAutoConvert(false);
    desktop.advance(2.0);
    controller().applyAutoConvert(true);
    desktop.advance(2.0);
    expectFeedback("已開啟雙空白轉換", false);
    desktop.advance(0.4);
    EXPECT_EQ(model().feedback(), std::nullopt);
}

TEST_F(ShellControllerCommandsTest, OpenAtLoginByState) {
    struct Case {
        const char* name;
        bool before;
        bool enable;
        std::string feedback;
        // How many enable calls this one command may add: 0 when the entry is already as asked.
        std::size_t enables;
        std::size_t disables;
    };
    const Case cases[] = {
        {"enable when off", false, true, "已開啟登入時啟動", 1, 0},
        {"enable when on: nothing to do", true, true, "已開啟登入時啟動", 0, 0},
        {"disable when on", true, false, "已關閉登入時啟動", 0, 1},
        {"disable when off: nothing to do", false, false, "已關閉登入時啟動", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        autostart.setEnabled(c.before);
        // Read after setEnabled and subtracted later, because the counters run on across the
        // cases.
        const std::size_t enables = autostart.enableCalls();
        const std::size_t disables = autostart.disableCalls();
        controller().perform(ShellCommand::applyOpenAtLogin, c.enable, 0);
        expectFeedback(c.feedback, false);
        EXPECT_EQ(autostart.isEnabled(), c.enable);
        EXPECT_EQ(model().openAtLogin(), c.enable);
        EXPECT_EQ(autostart.enableCalls() - enables, c.enables);
        EXPECT_EQ(autostart.disableCalls() - disables, c.disables);
    }
    EXPECT_TRUE(view().alerts.empty());
}

TEST_F(ShellControllerCommandsTest, AFailedAutostartChangeReportsAndAlerts) {
    autostart.setEnabled(true);
    // The entry is on and the request to turn it off fails, so the model has to go on showing true
    // and not the value asked for.
    autostart.setFailure("Permission denied");
    controller().applyOpenAtLogin(false);
    expectFeedback("無法改登入時啟動", true);
    EXPECT_TRUE(model().openAtLogin());  // as it really is
    ASSERT_EQ(view().alerts.size(), 1u);
    EXPECT_EQ(view().alerts[0], (Alert{"沒辦法改登入時啟動", "Permission denied"}));
    EXPECT_TRUE(view().dismissAlert());
    // This alert only reports a failure, so dismissing it must leave the program running.
    EXPECT_FALSE(desktop.loop().quitRequested());
}

TEST_F(ShellControllerCommandsTest, ToggleLoginFollowsTheAutostartEntry) {
    // Changed behind the controller's back after it started, so the menu has to follow the entry
    // itself and not a remembered value.
    autostart.setEnabled(false);
    choose("登入時啟動");
    EXPECT_TRUE(autostart.isEnabled());
    EXPECT_TRUE(menuItem(controller().statusMenu(), "登入時啟動").checked);
    choose("登入時啟動");
    EXPECT_FALSE(autostart.isEnabled());
    expectFeedback("已關閉登入時啟動", false);
}

TEST_F(ShellControllerCommandsTest, ExcludeFrontAppendsOnce) {
    preferences.setStringArray("tolva.excludedBundleIDs", {"com.a"});
    choose("排除「Terminal」");
    // Choosing an application that is already listed must not add it again. The existing com.a
    // stays first and the new entry goes after it.
    choose("排除「Terminal」");
    EXPECT_EQ(preferences.stringArray("tolva.excludedBundleIDs"),
              (std::vector<std::string>{"com.a", "com.apple.Terminal"}));
    EXPECT_EQ(model().feedback(), std::nullopt);

    // A malformed list counts as empty and is replaced.
    preferences.set("tolva.excludedBundleIDs", platform::PreferenceValue::text("com.a"));
    controller().excludeFront();
    EXPECT_EQ(preferences.stringArray("tolva.excludedBundleIDs"), std::vector<std::string>{"com.apple.Terminal"});
}

TEST_F(ShellControllerCommandsTest, ExcludeFrontWithoutAFocusedApplicationDoesNothing) {
    desktop.workspace().deactivateAll();
    controller().excludeFront();
    // The preference stays unset; not even an empty list is written.
    EXPECT_EQ(preferences.object("tolva.excludedBundleIDs"), std::nullopt);
    const Menu menu = controller().statusMenu();
    // With no application to name, the title falls back to a general wording, so the item is found
    // by position.
    EXPECT_EQ(menu[7].title, "排除「目前的 App」");
    EXPECT_FALSE(menu[7].enabled);
}

TEST_F(ShellControllerCommandsTest, MenuWithThisProgramInFront) {
    // The second argument is the name that appears in the menu title.
    desktop.workspace().activate(desktop.workspace().addApplication("Tolva", "tolva"));
    desktop.settle();
    const Menu menu = controller().statusMenu();
    EXPECT_EQ(menu[7].title, "排除「tolva」");
    EXPECT_FALSE(menu[7].enabled);
}

TEST_F(ShellControllerCommandsTest, MenuTogglesTheCurrentSettingAndChoosesPauseLengths) {
    choose("雙空白轉換");
    EXPECT_FALSE(controller().settings().autoConvert());
    expectFeedback("已關閉雙空白轉換", false);
    choose("轉完後切中文輸入法");
    EXPECT_FALSE(controller().settings().switchToChineseIME());
    // Pause conversion starts out off, so the first choice turns it on and the menu then ticks the
    // current length, 0.7 seconds.
    choose("停頓轉換");
    EXPECT_TRUE(controller().settings().pauseOnIdle());
    Menu menu = controller().statusMenu();
    EXPECT_FALSE(menuItem(menu, "雙空白轉換").checked);
    EXPECT_TRUE(menuItem(menu, "停頓轉換").checked);
    EXPECT_TRUE(menuItem(menu, "0.7 秒").checked);

    // Turned off first, so that the next line can show that choosing a length also turns it on.
    choose("停頓轉換");
    choose("1.5 秒");  // turns pause conversion on again
    EXPECT_TRUE(controller().settings().pauseOnIdle());
    EXPECT_EQ(controller().settings().pauseSeconds(), 1.5);
    expectFeedback("停頓 1.5 秒 後自動轉", false);
    // Copied out of the menu, because the menu is a temporary and the item is changed next.
    MenuItem notANumber = menuItem(controller().statusMenu(), "2 秒");
    // The item's length travels in representedObject. Without it perform must do nothing, so 1.5
    // stays and neither 2 nor 0 is stored.
    notANumber.representedObject.reset();
    controller().perform(notANumber);
    EXPECT_EQ(controller().settings().pauseSeconds(), 1.5);
}

TEST_F(ShellControllerCommandsTest, TheMenuSaysWhetherTheMonitorRuns) {
    const Menu live = controller().statusMenu();
    EXPECT_EQ(live[12].title, "按鍵監聽：運作中（全 App 生效）");
    EXPECT_FALSE(live[12].enabled);
    EXPECT_EQ(live[13].title, "顯示說明…");
    // Set while the monitor is running and with no pulse in between: the next menu built must
    // already show the new state.
    roles().readiness().set({{{platform::ReadinessProblem::noDisplay, "", true}}});
    EXPECT_EQ(controller().statusMenu()[12].title, "Tolva 在這個桌面還不能監聽按鍵，請看「顯示說明…」");
}

TEST_F(ShellControllerCommandsTest, QuitShutsDownAndEndsTheLoop) {
    choose("結束 Tolva");
    EXPECT_TRUE(desktop.loop().quitRequested());
    EXPECT_FALSE(controller().hasPulseTimer());
    EXPECT_FALSE(view().icon.has_value());
    // The monitor object outlives the shutdown; it is stopped, not destroyed.
    EXPECT_FALSE(controller().monitor()->isRunning());
    // The single-instance hold has to be given up too.
    EXPECT_FALSE(roles().instance().holds());
}

TEST_F(ShellControllerCommandsTest, TheExclusionEditorOffersTheLastOtherApplication) {
    // Opened from this program's own window: the application before it is offered.
    desktop.workspace().activate(desktop.workspace().addApplication("Tolva", "tolva"));
    desktop.settle();
    choose("編輯排除清單…");
    ExclusionEditor* editor = controller().exclusions();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(view().editor, editor);
    // The editor looks past this program's own window to the application that was in front before
    // it.
    EXPECT_EQ(editor->pendingFront(), "com.apple.Terminal");
    editor->addFront();
    // The text holds one entry per line. Saving must keep the capital letter and the Chinese
    // characters as typed.
    editor->setText(editor->text() + "\n台灣.App");
    editor->save();
    EXPECT_EQ(preferences.stringArray("tolva.excludedBundleIDs"),
              (std::vector<std::string>{"com.apple.Terminal", "台灣.App"}));
    EXPECT_EQ(view().editor, nullptr);  // saving closed the window

    controller().perform(ShellCommand::editExclusions, false, 0);
    // Opening again reuses the same editor object, so the pointer taken earlier stays valid, and
    // closing only hides it.
    EXPECT_EQ(controller().exclusions(), editor);
    EXPECT_EQ(view().editor, editor);
    controller().exclusionEditorClosed();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(view().editor, nullptr);
}

TEST_F(ShellControllerCommandsTest, TheSettingsWindowHidesThePanelAndShowsCurrentSettings) {
    controller().statusIconActivated();
    // Written straight to the preferences, past the commands that would update the model. After
    // the reload, the model must show false by the time the window is open.
    preferences.setBool("tolva.autoConvert", false);  // changed by another process
    controller().settings().reload();
    controller().perform(ShellCommand::openSettingsWindow, false, 0);
    EXPECT_FALSE(view().panel.has_value());
    EXPECT_TRUE(view().settingsVisible);
    EXPECT_FALSE(model().autoConvert());
}

// Onboarding

TEST_F(ShellControllerCommandsTest, ForcedWhileLiveTheOnboardingSaysSoUntilThePulse) {
    // Nothing is wrong at this point, so only the forced request brings the explanation up. The
    // first pulse, within 0.25 seconds, takes it away again.
    choose("顯示說明…");
    ASSERT_TRUE(view().onboarding.has_value());
    EXPECT_EQ(view().onboarding->message, "Tolva 運作中\n英文鍵盤打注音，連按兩下空白轉成中文。");
    EXPECT_EQ(view().onboarding->first.title, "好");
    desktop.advance(0.25);
    EXPECT_FALSE(view().onboarding.has_value());
}

TEST_F(ShellControllerCommandsTest, ADismissedOnboardingStaysAwayUntilForced) {
    // A lasting problem gives the onboarding a reason to come back, so its staying away later is
    // due to the dismissal alone.
    roles().readiness().set({{{platform::ReadinessProblem::noInputFramework, "", true}}});
    controller().perform(ShellCommand::showExplanation, false, 0);
    ASSERT_TRUE(view().onboarding.has_value());
    EXPECT_EQ(view().onboarding->message,
              "輸入法框架（fcitx5 或 IBus）沒有回應。\n請啟動 fcitx5 或 IBus 後，再重新啟動 Tolva。");
    controller().onboardingChosen(OnboardingAction::dismissOnboarding);
    EXPECT_FALSE(view().onboarding.has_value());
    // The ordinary request respects the dismissal; the forced one below overrides it.
    controller().showOnboarding();
    EXPECT_FALSE(view().onboarding.has_value());
    controller().forceShowOnboarding();
    EXPECT_TRUE(view().onboarding.has_value());
}

}  // namespace
}  // namespace tolva::app
