/*
 * Runs the shell's commands against a simulated desktop and checks their effects: the stored
 * preferences, the model the views read, the feedback text, and the windows, alerts and pages that
 * open. A command comes in by a direct call on the delegate, by perform() with a ShellCommand, or
 * by the title of an item in a freshly built menu. The simulated clock moves by advance(), so time
 * limits can be checked to a tenth of a second. Each test starts from a launched application.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/settings_view_content.h"
#include "shell_fixture.h"

namespace tolva::app {
namespace {

using platform::LoginItemStatus;

// Launching in SetUp means the delegate, model and process are there when a test body begins. A
// test that needs other starting conditions sets them and calls launch() again.
class ShellCommandsTest : public ShellFixture {
protected:
    void SetUp() override { launch(); }

    // The feedback is optional, so comparing it with a text also fails when there is none.
    void expectFeedback(const std::string& text, bool error) {
        EXPECT_EQ(model->feedback(), text);
        EXPECT_EQ(model->feedbackIsError(), error);
    }

    // The result refers to an item of the given menu, so the menu has to outlive its use. A
    // missing title throws, which the test framework reports as a failure of that test, where a
    // null pointer would crash the run.
    const MenuItem& menuItem(const Menu& menu, std::string_view title) {
        const MenuItem* item = findMenuItem(menu, title);
        if (item == nullptr) throw std::runtime_error("no menu item " + std::string(title));
        return *item;
    }
    void choose(std::string_view title) {
        // Built anew for each choice, so the item reflects the current settings, and kept in a
        // variable because the chosen item refers into it while the command runs.
        const Menu menu = delegate->buildMenu();
        delegate->perform(menuItem(menu, title));
    }
};

// The rows share one delegate and build on each other, so their order matters. The first "pause
// on" reports the default 0.7, as no length is stored yet; the last one reports 1, left by the row
// before it.
TEST_F(ShellCommandsTest, SettingCommandsStoreUpdateTheModelAndReport) {
    struct Case {
        const char* name;
        std::function<void(AppDelegate&)> command;
        std::string feedback;
        // Called after the command and reads the live state at that moment; it holds no values
        // from when the table was made.
        std::function<bool()> check;
    };
    const Case cases[] = {
        {"auto off", [](AppDelegate& d) { d.applyAutoConvert(false); }, "已關閉雙空白轉換",
         [this] { return !delegate->settings().autoConvert() && !model->autoConvert(); }},
        {"auto on", [](AppDelegate& d) { d.applyAutoConvert(true); }, "已開啟雙空白轉換",
         [this] { return delegate->settings().autoConvert() && model->autoConvert(); }},
        {"pause on", [](AppDelegate& d) { d.applyPauseOnIdle(true); }, "停頓轉換：開（0.7 秒）",
         [this] { return delegate->settings().pauseOnIdle() && model->pauseOnIdle(); }},
        {"pause off", [](AppDelegate& d) { d.applyPauseOnIdle(false); }, "已關閉停頓轉換",
         [this] { return !delegate->settings().pauseOnIdle() && !model->pauseOnIdle(); }},
        {"IME off", [](AppDelegate& d) { d.applySwitchToChineseIME(false); }, "轉完後不切輸入法",
         [this] { return !delegate->settings().switchToChineseIME(); }},
        {"IME on", [](AppDelegate& d) { d.applySwitchToChineseIME(true); }, "轉完後會切中文輸入法",
         [this] { return model->switchToChineseIME(); }},
        {"pause 0.3 raised to 0.5, turns pause on", [](AppDelegate& d) { d.applyPauseSeconds(0.3); },
         "停頓 0.5 秒 後自動轉",
         [this] {
             // The raised 0.5 is what gets stored, not the 0.3 asked for. An earlier row turned
             // the pause off, so finding it on shows that setting a length turns it on.
             return shell.preferences().object("tolva.pauseSeconds") == platform::PreferenceValue::real(0.5) &&
                    model->pauseSeconds() == 0.5 && delegate->settings().pauseOnIdle() && model->pauseOnIdle();
         }},
        {"pause 1.0", [](AppDelegate& d) { d.applyPauseSeconds(1.0); }, "停頓 1 秒 後自動轉",
         [this] { return model->pauseSeconds() == 1.0; }},
        {"pause on with 1.0 stored", [](AppDelegate& d) { d.applyPauseOnIdle(true); }, "停頓轉換：開（1 秒）",
         [] { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.command(*delegate);
        expectFeedback(c.feedback, false);
        EXPECT_TRUE(c.check());
    }
}

TEST_F(ShellCommandsTest, PauseOnReportsTheStoredLength) {
    // Written straight to the store, so the message has to take the length from the settings and
    // not from what was known at launch.
    shell.preferences().setDouble("tolva.pauseSeconds", 1.5);
    delegate->applyPauseOnIdle(true);
    expectFeedback("停頓轉換：開（1.5 秒）", false);
}

TEST_F(ShellCommandsTest, PauseCommandsAskThePanelToRefit) {
    delegate->showStatusPanel(false);
    // Lets the refits that come with showing the panel finish before the count is taken.
    desktop.advance(0.1);
    const std::size_t before = delegate->statusPanel()->fitsKeepingTopEdge;
    delegate->applyPauseOnIdle(true);
    delegate->applyPauseSeconds(1.5);
    desktop.advance(0.1);
    // The two commands lead to four refits in all. The count is exact, so leaving one out or
    // merging two fails here.
    EXPECT_EQ(delegate->statusPanel()->fitsKeepingTopEdge, before + 4);
}

TEST_F(ShellCommandsTest, ConvertAndUndo) {
    // No spaces are typed, so nothing converts until the command asks for it.
    desktop.typeText("su3cl3");
    delegate->convertNow();
    desktop.settle();  // the synthesized keys reach the application after the command
    expectFeedback("已送出手動轉換", false);
    EXPECT_TRUE(model->canUndo());
    EXPECT_NE(terminal.field().text(), "su3cl3");

    delegate->undoNow();
    desktop.settle();
    expectFeedback("已還原上一筆", false);
    EXPECT_FALSE(model->canUndo());
    EXPECT_EQ(terminal.field().text(), "su3cl3");

    // Undo reaches back one conversion. Once that is used up, the command reports an error and
    // leaves the text alone.
    delegate->undoNow();
    expectFeedback("目前沒有可還原的轉換", true);
    EXPECT_EQ(terminal.field().text(), "su3cl3");
}

TEST_F(ShellCommandsTest, WithoutAMonitorConvertReportsAndUndoFails) {
    // Has to be set before the second launch(), which takes the place of the working application
    // made in SetUp.
    engineError = Engine::Error{Engine::Error::Kind::unreadableLexicon, ""};
    launch();
    ASSERT_EQ(delegate->monitor(), nullptr);
    delegate->convertNow();
    // Convert reports that it was sent whether or not there is a monitor; undo is the command that
    // tells the user nothing could be done.
    expectFeedback("已送出手動轉換", false);
    EXPECT_FALSE(model->canUndo());
    delegate->undoNow();
    expectFeedback("目前沒有可還原的轉換", true);
    const Menu menu = delegate->buildMenu();
    EXPECT_FALSE(menuItem(menu, "還原上一筆（⌃⌥Z）").enabled);
    // The status line is looked up by position, so an item added above it shifts this index. It
    // says that permission is granted but listening to the keys failed, and asks the user to quit
    // and reopen.
    EXPECT_EQ(menu[12].title, "輔助使用已開，但按鍵監聽失敗＝請關掉再開一次 Tolva");
}

TEST_F(ShellCommandsTest, FeedbackClearsOnTheDesktopsClock) {
    delegate->applyAutoConvert(false);
    desktop.advance(2.0);
    delegate->applyAutoConvert(true);
    desktop.advance(2.0);
    // 4 s after the first message and 2 s after the second. The first one's time is up by now, and
    // its end must not take the newer message with it.
    expectFeedback("已開啟雙空白轉換", false);
    desktop.advance(0.4);
    // 2.4 s after the second message it is gone, so a message stays for more than 2.0 s and at
    // most 2.4 s.
    EXPECT_EQ(model->feedback(), std::nullopt);
}

TEST_F(ShellCommandsTest, OpenAtLoginByStatus) {
    struct Case {
        const char* name;
        LoginItemStatus before;
        bool enable;
        // The status the simulated system takes on when the application registers; it has no
        // effect in rows where nothing is registered.
        LoginItemStatus afterRegistering;
        std::string feedback;
        LoginItemStatus after;
    };
    // The feedback follows the status that results, not the wish: in the last row the user asks
    // for "on", the system waits for approval, and the text says "off". A row with nothing to do
    // shows it by its status: notFound stays notFound, where unregistering would have changed it.
    const Case cases[] = {
        {"enable when off", LoginItemStatus::notRegistered, true, LoginItemStatus::enabled, "已開啟登入時啟動",
         LoginItemStatus::enabled},
        {"enable when on: nothing to do", LoginItemStatus::enabled, true, LoginItemStatus::enabled, "已開啟登入時啟動",
         LoginItemStatus::enabled},
        {"disable when on", LoginItemStatus::enabled, false, LoginItemStatus::enabled, "已關閉登入時啟動",
         LoginItemStatus::notRegistered},
        {"disable when off: nothing to do", LoginItemStatus::notFound, false, LoginItemStatus::enabled,
         "已關閉登入時啟動", LoginItemStatus::notFound},
        {"registered but waiting for approval", LoginItemStatus::notRegistered, true, LoginItemStatus::requiresApproval,
         "已關閉登入時啟動", LoginItemStatus::requiresApproval},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell.loginItems().setStatus(c.before);
        shell.loginItems().setStatusAfterRegistering(c.afterRegistering);
        delegate->applyOpenAtLogin(c.enable);
        expectFeedback(c.feedback, false);
        EXPECT_EQ(shell.loginItems().status(), c.after);
        // Only enabled counts as on in the model; requiresApproval shows as off.
        EXPECT_EQ(model->openAtLogin(), c.after == LoginItemStatus::enabled);
    }
    EXPECT_TRUE(shell.alerts().shown().empty());
}

TEST_F(ShellCommandsTest, FailedLoginChangeReportsAndAlerts) {
    shell.loginItems().setStatus(LoginItemStatus::enabled);
    shell.loginItems().setFailure("Operation not permitted");
    delegate->applyOpenAtLogin(false);
    expectFeedback("無法改登入時啟動", true);
    EXPECT_TRUE(model->openAtLogin());  // as it really is
    ASSERT_TRUE(shell.alerts().current().has_value());
    // The alert carries the system's own reason, while the feedback stays a short fixed text.
    EXPECT_EQ(*shell.alerts().current(), (platform::Alert{"沒辦法改登入時啟動", "Operation not permitted"}));
    EXPECT_TRUE(shell.alerts().dismiss());
    // Dismissing this alert has to leave the application running.
    EXPECT_FALSE(process->terminateRequested());
}

TEST_F(ShellCommandsTest, ToggleLoginRegistersUnlessEnabled) {
    // Taken as a baseline, so the test does not depend on how often the launch itself registered.
    const std::size_t registers = shell.loginItems().registerCalls();
    shell.loginItems().setStatus(LoginItemStatus::requiresApproval);
    // requiresApproval is not enabled, so the toggle registers again. That leaves the status
    // enabled, and the second choice unregisters.
    choose("登入時啟動");
    EXPECT_EQ(shell.loginItems().registerCalls(), registers + 1);
    EXPECT_EQ(shell.loginItems().status(), LoginItemStatus::enabled);
    choose("登入時啟動");
    EXPECT_EQ(shell.loginItems().status(), LoginItemStatus::notRegistered);
    expectFeedback("已關閉登入時啟動", false);
}

TEST_F(ShellCommandsTest, ExcludeFrontAppendsOnce) {
    // An entry already there has to survive, with the new one added after it; the second choice
    // must not add the identifier twice.
    shell.preferences().setStringArray("tolva.excludedBundleIDs", {"com.a"});
    choose("排除「Terminal」");
    choose("排除「Terminal」");
    EXPECT_EQ(shell.preferences().stringArray("tolva.excludedBundleIDs"),
              (std::vector<std::string>{"com.a", "com.apple.Terminal"}));
    // Excluding an application gives no feedback text, unlike the commands that change a setting.
    EXPECT_EQ(model->feedback(), std::nullopt);

    // A malformed list counts as empty and is replaced.
    shell.preferences().set("tolva.excludedBundleIDs", platform::PreferenceValue::text("com.a"));
    delegate->excludeFront();
    EXPECT_EQ(shell.preferences().stringArray("tolva.excludedBundleIDs"),
              std::vector<std::string>{"com.apple.Terminal"});
}

TEST_F(ShellCommandsTest, ExcludeFrontWithoutIdentifierDoesNothing) {
    // Covers both ways of having no identifier: a front application without one, then no front
    // application at all.
    desktop.workspace().activate(desktop.workspace().addApplication(std::nullopt, "tool"));
    delegate->excludeFront();
    desktop.workspace().deactivateAll();
    delegate->excludeFront();
    // Looks for any stored object, so even an empty list written under the key would fail.
    EXPECT_EQ(shell.preferences().object("tolva.excludedBundleIDs"), std::nullopt);
}

TEST_F(ShellCommandsTest, MenuWrappersToggleTheCurrentSetting) {
    // Titles stay the same whether a setting is on or off; the state is in the check mark. From
    // the defaults, the three choices turn two settings off and the pause on.
    choose("雙空白轉換");
    EXPECT_FALSE(delegate->settings().autoConvert());
    expectFeedback("已關閉雙空白轉換", false);
    choose("轉完後切中文輸入法");
    EXPECT_FALSE(delegate->settings().switchToChineseIME());
    choose("停頓轉換");
    EXPECT_TRUE(delegate->settings().pauseOnIdle());

    const Menu menu = delegate->buildMenu();
    EXPECT_FALSE(menuItem(menu, "雙空白轉換").checked);
    EXPECT_TRUE(menuItem(menu, "停頓轉換").checked);
    // No length was ever chosen, so the check mark sits on the default.
    EXPECT_TRUE(menuItem(menu, "0.7 秒").checked);
}

TEST_F(ShellCommandsTest, ChoosingAPauseLengthWhilePauseIsOffTurnsItOn) {
    choose("1.5 秒");
    EXPECT_TRUE(delegate->settings().pauseOnIdle());
    EXPECT_EQ(delegate->settings().pauseSeconds(), 1.5);
    expectFeedback("停頓 1.5 秒 後自動轉", false);
    EXPECT_TRUE(menuItem(delegate->buildMenu(), "1.5 秒").checked);

    // A copy, since the menu it comes from is gone after this statement. Without its number the
    // item has no length to apply, so choosing it must change nothing: 1.5 stays, not 2.
    MenuItem notANumber = menuItem(delegate->buildMenu(), "2 秒");
    notANumber.representedObject.reset();
    delegate->perform(notANumber);
    EXPECT_EQ(delegate->settings().pauseSeconds(), 1.5);
}

TEST_F(ShellCommandsTest, DockMenuWithThisApplicationInFront) {
    desktop.workspace().activate(process->self());
    const Menu menu = delegate->buildMenu();
    // The application cannot exclude itself, so the item names it but is disabled.
    EXPECT_EQ(menu[7].title, "排除「Tolva」");
    EXPECT_FALSE(menu[7].enabled);
    desktop.workspace().deactivateAll();
    // With nothing in front the title falls back to a general wording. The Dock menu keeps the
    // item at the same position as the other menu.
    EXPECT_EQ(delegate->applicationDockMenu()[7].title, "排除「目前的 App」");
}

TEST_F(ShellCommandsTest, QuitAsksTheApplicationToTerminate) {
    choose("結束 Tolva");
    EXPECT_TRUE(process->terminateRequested());
}

TEST_F(ShellCommandsTest, ExclusionEditorMadeOnceFromTheMenu) {
    choose("編輯排除清單…");
    ExclusionEditor* editor = delegate->exclusions();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // The editor takes note of the application in front when it opens, before its own window comes
    // forward.
    EXPECT_EQ(editor->pendingFront(), "com.apple.Terminal");
    editor->addFront();
    // The stored list is looked at after save(), which has to follow addFront() for the entry to
    // reach the preferences.
    editor->save();
    EXPECT_EQ(shell.preferences().stringArray("tolva.excludedBundleIDs"),
              std::vector<std::string>{"com.apple.Terminal"});
    delegate->perform(ShellCommand::editExclusions);
    // The same object is used again, so a pointer to it stays good across openings.
    EXPECT_EQ(delegate->exclusions(), editor);
    // Opened while this application is in front (from the settings window): nothing to add.
    EXPECT_EQ(editor->pendingFront(), "app.tolva.mac");
}

TEST_F(ShellCommandsTest, SettingsWindowHidesThePanelAndComesToTheFront) {
    delegate->showStatusPanel(false);
    shell.preferences().setBool("tolva.autoConvert", false);  // changed elsewhere
    delegate->perform(ShellCommand::openSettingsWindow);
    EXPECT_FALSE(delegate->statusPanel()->visible);
    ASSERT_TRUE(delegate->settingsWindow().has_value());
    EXPECT_TRUE(delegate->settingsWindow()->visible);
    // The change was made behind the model's back; opening the window has to bring the model up to
    // date, or the window would show the old setting.
    EXPECT_FALSE(model->autoConvert());
    EXPECT_EQ(desktop.workspace().frontmostApplication()->bundleIdentifier, "app.tolva.mac");
}

// The "還原上一筆" button of the settings window as the view shows it.
bool undoButtonEnabled(const AppModel& model) {
    for (const auto& section : settingsViewContent(model).sections) {
        for (const SettingsControl& control : section) {
            // A section mixes several kinds of control; get_if gives null for the ones that are
            // not buttons.
            const auto* button = std::get_if<FormButton>(&control);
            if (button != nullptr && button->action == ShellCommand::undoNow) return button->enabled;
        }
    }
    // Without this failure a missing button would pass for a disabled one, and the check that undo
    // is off would succeed for the wrong reason.
    ADD_FAILURE() << "no undo button";
    return false;
}

TEST_F(ShellCommandsTest, SettingsWindowUndoActsOnTheConversionMadeBeforeIt) {
    desktop.typeText("su3cl3  ");
    ASSERT_EQ(terminal.field().text(), "你好");
    desktop.advance(0.5);  // the pulse brought the model up to date
    delegate->perform(ShellCommand::openSettingsWindow);
    // Time passes with the settings window in front, so the update made then must keep the
    // conversion undoable although its application is no longer in front.
    desktop.advance(0.5);
    ASSERT_EQ(desktop.workspace().frontmostApplication()->bundleIdentifier, "app.tolva.mac");
    // Every undo control says what pressing it does.
    EXPECT_TRUE(undoButtonEnabled(*model));
    EXPECT_TRUE(menuItem(delegate->buildMenu(), "還原上一筆（⌃⌥Z）").enabled);

    // Sent before the command, as a real press would be; the click must not make the conversion
    // count as out of reach.
    desktop.click();  // on the button
    delegate->perform(ShellCommand::undoNow);
    expectFeedback("已還原上一筆", false);
    desktop.settle();
    // The letters come back with one of the two spaces typed.
    EXPECT_EQ(terminal.field().text(), "su3cl3 ");
    // The undo also brings the application that holds the text back to the front.
    EXPECT_EQ(desktop.workspace().front(), &terminal);
    desktop.advance(0.5);
    EXPECT_FALSE(undoButtonEnabled(*model));
    EXPECT_FALSE(menuItem(delegate->buildMenu(), "還原上一筆（⌃⌥Z）").enabled);
    delegate->perform(ShellCommand::undoNow);
    expectFeedback("目前沒有可還原的轉換", true);
    EXPECT_EQ(terminal.field().text(), "su3cl3 ");
}

TEST_F(ShellCommandsTest, PanelAndSettingsCommandsReachTheDelegate) {
    delegate->perform(ShellCommand::applyPauseOnIdle, true);
    EXPECT_TRUE(model->pauseOnIdle());
    // A length travels in the third argument, while the on and off commands use the second.
    delegate->perform(ShellCommand::applyPauseSeconds, false, 2.0);
    EXPECT_EQ(model->pauseSeconds(), 2.0);
    delegate->perform(ShellCommand::applyAutoConvert, false);
    EXPECT_FALSE(model->autoConvert());
    delegate->perform(ShellCommand::quit);
    EXPECT_TRUE(process->terminateRequested());
}

// Onboarding

TEST_F(ShellCommandsTest, ForceShowWhileLiveShowsTheFirstMessageUntilThePulse) {
    choose("顯示權限說明…");
    ASSERT_TRUE(delegate->onboarding().has_value());
    EXPECT_TRUE(delegate->onboarding()->visible);
    EXPECT_EQ(delegate->onboarding()->content.first.title, "好");
    EXPECT_EQ(delegate->onboarding()->content.message, "Tolva 運作中\n英文鍵盤打注音，連按兩下空白轉成中文。");
    EXPECT_NE(desktop.workspace().frontmostApplication()->bundleIdentifier, "app.tolva.mac");  // not activated
    // The next pulse finds that the permission is there and takes the panel down by itself.
    desktop.advance(0.25);
    EXPECT_FALSE(delegate->onboarding()->visible);
}

TEST_F(ShellCommandsTest, DismissedPanelStaysAwayUntilForced) {
    desktop.accessibility().setTrusted(false);
    delegate->forceShowOnboarding();
    EXPECT_TRUE(delegate->onboarding()->visible);
    delegate->dismissOnboarding();
    EXPECT_FALSE(delegate->onboarding()->visible);
    EXPECT_TRUE(delegate->onboardingDismissed());
    // An ordinary show respects the dismissal. The forced one below overrides it and clears the
    // mark, so later shows are no longer held back.
    delegate->showOnboarding(true);
    EXPECT_FALSE(delegate->onboarding()->visible);
    delegate->forceShowOnboarding();
    EXPECT_TRUE(delegate->onboarding()->visible);
    EXPECT_FALSE(delegate->onboardingDismissed());
}

TEST_F(ShellCommandsTest, SecondShowInOneLaunchDoesNothing) {
    desktop.accessibility().setTrusted(false);
    delegate->forceShowOnboarding();
    // Compared with the count before, so what matters is that the second show opens nothing more.
    const std::size_t opened = shell.urls().opened().size();
    delegate->showOnboarding(true);
    EXPECT_EQ(shell.urls().opened().size(), opened);
}

TEST_F(ShellCommandsTest, SystemPromptAtMostOnceIn600Seconds) {
    desktop.accessibility().setTrusted(false);
    delegate->openAccessibility();
    EXPECT_EQ(shell.accessibilityPrompt().requests(), 1u);
    // One call opens two pages, which gives 2 now and 4 after the second call.
    EXPECT_EQ(shell.urls().opened().size(), 2u);
    desktop.advance(30);
    delegate->openAccessibility();
    EXPECT_EQ(shell.accessibilityPrompt().requests(), 1u);
    EXPECT_EQ(shell.urls().opened().size(), 4u);  // the pages open every time
    expectFeedback("已打開輔助使用設定", false);
    // 30 + 569.9 = 599.9 s since the prompt, still too early; 0.1 s more makes 600 and the prompt
    // may come again. The time runs from the last prompt shown: had the call at 30 s restarted it,
    // 600 s would not be enough.
    desktop.advance(569.9);
    delegate->openAccessibility();
    EXPECT_EQ(shell.accessibilityPrompt().requests(), 1u);
    desktop.advance(0.1);
    delegate->openAccessibility();
    EXPECT_EQ(shell.accessibilityPrompt().requests(), 2u);
}

TEST_F(ShellCommandsTest, NoSystemPromptWhenTrusted) {
    choose("重新打開輔助使用設定…");
    EXPECT_EQ(shell.accessibilityPrompt().requests(), 0u);
    EXPECT_EQ(shell.urls().opened().size(), 2u);
    // The flag is set by opening the settings pages, even though no system prompt was shown.
    EXPECT_TRUE(flag("tolva.didPromptAccessibility"));
}

TEST_F(ShellCommandsTest, OpenAccessibilityBringsTheSettingsApplicationForward) {
    // Neither settings application runs: nothing is activated.
    delegate->openAccessibility();
    EXPECT_TRUE(shell.runningApplications().activated().empty());

    // The settings application goes by one of two identifiers, and either has to be found. The one
    // added below comes out in front when both are running.
    sim::SimApplication& settingsApp = desktop.workspace().addApplication("com.apple.SystemSettings", "Settings");
    delegate->openAccessibility();
    EXPECT_EQ(desktop.workspace().front(), &settingsApp);

    sim::SimApplication& older = desktop.workspace().addApplication("com.apple.systempreferences", "Preferences");
    delegate->openAccessibility();
    EXPECT_EQ(desktop.workspace().front(), &older);
}

}  // namespace
}  // namespace tolva::app
