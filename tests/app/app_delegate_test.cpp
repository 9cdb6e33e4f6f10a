/*
 * Drives the app delegate through launching, permission changes, panel use and quitting against
 * simulated platform services. A test first arranges those services (trust, refused taps, stored
 * flags, a second instance) and then calls launch(), since the launch is where the delegate
 * decides what to show, register and store. The results are read back from the model, the dock
 * badge, the status item, the preferences and the status file. Simulated time moves when a test
 * calls desktop.advance(), so pulses and delayed steps happen at exact moments. Quitting takes two
 * steps: a request is made, and quitIfAsked() then acts on it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace tolva::app {
namespace {

using platform::ActivationPolicy;
using platform::LoginItemStatus;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AppDelegateTest : public ShellFixture {};

TEST_F(AppDelegateTest, FirstLaunchWithEmptyPreferencesWhileTrustedGoesLive) {
    launch();
    EXPECT_EQ(model->app(), delegate);
    EXPECT_EQ(process->activationPolicy(), ActivationPolicy::regular);
    ASSERT_NE(delegate->monitor(), nullptr);
    EXPECT_TRUE(delegate->monitor()->isRunning());
    EXPECT_TRUE(model->isLive());
    EXPECT_TRUE(delegate->hasPulseTimer());
    ASSERT_TRUE(delegate->statusItem().has_value());
    // A template icon goes with the live state: the launch without permission expects `isTemplate`
    // to be false.
    EXPECT_TRUE(delegate->statusItem()->icon.isTemplate);
    // Live: no badge was ever set, no onboarding, the prompt flag stored.
    EXPECT_EQ(process->dockBadgeSets(), 0u);
    EXPECT_FALSE(delegate->onboarding().has_value());
    EXPECT_TRUE(flag("tolva.didPromptAccessibility"));
    // The login item registered once, its flag stored.
    EXPECT_EQ(shell.loginItems().registerCalls(), 1u);
    EXPECT_EQ(shell.loginItems().status(), LoginItemStatus::enabled);
    EXPECT_TRUE(flag("tolva.didBootstrapLoginItem"));
    // Only the beginning is compared, because the process id that follows `pid=` differs from run
    // to run.
    EXPECT_TRUE(statusFile().starts_with("trusted=true\ntap=true\nlive=true\nkeys=0\nconverts=0\nnote=\npid="))
        << statusFile();
}

TEST_F(AppDelegateTest, FirstLaunchWithoutPermissionShowsOnboardingAndOpensSettings) {
    // Trust has to be withdrawn before launch(), because the launch itself decides about
    // onboarding and the prompt.
    desktop.accessibility().setTrusted(false);
    launch();
    EXPECT_FALSE(delegate->monitor()->isRunning());
    EXPECT_EQ(process->dockBadge(), "!");
    ASSERT_TRUE(delegate->onboarding().has_value());
    EXPECT_TRUE(delegate->onboarding()->visible);
    EXPECT_EQ(delegate->onboarding()->content.message, "需要一次「輔助使用」授權。\n打開設定後把 Tolva 打開即可。");
    // The whole list is compared, so both addresses must be opened, in this order, and nothing
    // else.
    EXPECT_EQ(shell.urls().opened(),
              (std::vector<std::string>{
                  "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_Accessibility",
                  "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"}));
    EXPECT_EQ(shell.accessibilityPrompt().requests(), 1u);
    EXPECT_TRUE(flag("tolva.didPromptAccessibility"));
    EXPECT_EQ(model->feedback(), "已打開輔助使用設定");
    EXPECT_FALSE(delegate->statusItem()->icon.isTemplate);
    EXPECT_TRUE(statusFile().starts_with("trusted=false\ntap=false\nlive=false\n")) << statusFile();
}

TEST_F(AppDelegateTest, LaterLaunchWithoutPermissionWaitsForTheButton) {
    desktop.accessibility().setTrusted(false);
    // The stored flag is what makes this a later launch. With it set, the launch neither opens the
    // settings nor asks for the permission, and the message explains how to repair an entry that
    // has no effect.
    shell.preferences().setBool("tolva.didPromptAccessibility", true);
    launch();
    ASSERT_TRUE(delegate->onboarding().has_value());
    EXPECT_EQ(delegate->onboarding()->content.message,
              "設定開關若已打開仍無效：\n選 Tolva → − 移除 → ＋ 再加入 /Applications/Tolva.app → 打開開關");
    EXPECT_TRUE(shell.urls().opened().empty());
    EXPECT_EQ(shell.accessibilityPrompt().requests(), 0u);
}

TEST_F(AppDelegateTest, TrustedButTheTapRefusedShowsTheSecondMessage) {
    // Both tap locations are refused, so neither can serve in place of the other while the
    // permission itself stays granted.
    desktop.eventTaps().setRefused(platform::TapLocation::session, true);
    desktop.eventTaps().setRefused(platform::TapLocation::annotatedSession, true);
    launch();
    ASSERT_TRUE(delegate->onboarding().has_value());
    EXPECT_EQ(delegate->onboarding()->content.message, "輔助使用已開，但按鍵監聽還沒接上。\n請結束 Tolva 再開一次。");
    EXPECT_EQ(delegate->onboarding()->content.first.title, "打開系統設定");
    // The permission is already there, so the settings are not opened by themselves; the panel
    // only offers a button for them.
    EXPECT_TRUE(shell.urls().opened().empty());
    EXPECT_EQ(process->dockBadge(), "!");
}

TEST_F(AppDelegateTest, GrantingThePermissionGoesLiveWithinAPulse) {
    desktop.accessibility().setTrusted(false);
    launch();
    desktop.accessibility().setTrusted(true);
    // One pulse lasts a quarter of a second, so this runs exactly the first pulse after the grant.
    desktop.advance(0.25);
    EXPECT_TRUE(delegate->monitor()->isRunning());
    EXPECT_TRUE(model->isLive());
    EXPECT_TRUE(delegate->statusItem()->icon.isTemplate);
    EXPECT_EQ(process->dockBadge(), std::nullopt);
    // The panel is hidden, not destroyed: `onboarding()` still holds a value here.
    EXPECT_FALSE(delegate->onboarding()->visible);
    EXPECT_TRUE(statusFile().starts_with("trusted=true\ntap=true\nlive=true\n"));

    // Hidden by the pulse, the panel is not shown again by a second launch-time decision.
    delegate->showOnboarding(false);
    EXPECT_FALSE(delegate->onboarding()->visible);
}

TEST_F(AppDelegateTest, BadgeFollowsTheInputMethodAndIsSetOnlyOnChange) {
    launch();
    // The launch was live and set no badge, so the counter starts at 0. Two equal calls must then
    // count as one set.
    delegate->applyBadge(true, true);
    delegate->applyBadge(true, true);
    EXPECT_EQ(process->dockBadge(), "注");
    EXPECT_EQ(process->dockBadgeSets(), 1u);
    delegate->applyBadge(true, false);
    EXPECT_EQ(process->dockBadge(), std::nullopt);
    desktop.advance(1.0);  // four pulses while live and without an input method
    // One set for the badge and one for removing it. The pulses in between find the same wanted
    // state and add nothing.
    EXPECT_EQ(process->dockBadgeSets(), 2u);
}

TEST_F(AppDelegateTest, SecondInstanceActivatesTheFirstAndQuitsWithoutTouchingAnything) {
    // The other instance must exist before launch(), which looks for it ahead of every other step.
    sim::SimApplication& first = shell.addOtherInstance();
    launch();
    EXPECT_TRUE(delegate->isDuplicateInstance());
    EXPECT_EQ(desktop.workspace().front(), &first);
    // The empty policy, the zero engine loads and the untouched preferences together show that the
    // duplicate check comes before all of that setup.
    EXPECT_EQ(process->activationPolicy(), std::nullopt);
    EXPECT_TRUE(process->terminateRequested());
    EXPECT_EQ(engineLoads, 0);
    EXPECT_EQ(delegate->monitor(), nullptr);
    EXPECT_EQ(shell.loginItems().registerCalls(), 0u);
    EXPECT_TRUE(shell.preferences().snapshot().empty());
    EXPECT_TRUE(quitIfAsked());
    EXPECT_EQ(statusFile(), "(none)");
}

TEST_F(AppDelegateTest, EngineFailureAlertsThenQuits) {
    engineError = Engine::Error{Engine::Error::Kind::missingResource, "lexicon.txt"};
    launch();
    ASSERT_TRUE(shell.alerts().current().has_value());
    EXPECT_EQ(shell.alerts().current()->messageText, "Tolva 讀不到詞庫");
    EXPECT_EQ(shell.alerts().current()->informativeText, "請重新安裝。" + engineError->description());
    // The quit is requested only after the alert is dismissed; asking earlier would take the
    // message away before it is read.
    EXPECT_FALSE(process->terminateRequested());
    EXPECT_EQ(shell.loginItems().registerCalls(), 0u);
    EXPECT_FALSE(delegate->statusItem().has_value());
    EXPECT_FALSE(delegate->hasPulseTimer());
    ASSERT_TRUE(shell.alerts().dismiss());
    EXPECT_TRUE(quitIfAsked());
}

TEST_F(AppDelegateTest, LoginItemBootstrapActsOncePerPreferencesDomain) {
    shell.loginItems().setFailure("no permission");
    launch();
    EXPECT_EQ(shell.systemLog().lines(), std::vector<std::string>{"Tolva: login item register failed: no permission"});
    EXPECT_TRUE(shell.alerts().shown().empty());
    // The flag is stored even though registering failed, and this is what keeps the next launch
    // from trying again.
    EXPECT_TRUE(flag("tolva.didBootstrapLoginItem"));
    delegate->quit();
    ASSERT_TRUE(quitIfAsked());

    shell.loginItems().setFailure(std::nullopt);
    launch();
    // The one call counted is the failed attempt of the first launch; the second launch would have
    // succeeded had it tried.
    EXPECT_EQ(shell.loginItems().registerCalls(), 1u);  // not retried
    EXPECT_EQ(shell.systemLog().lines().size(), 1u);
}

TEST_F(AppDelegateTest, BootstrapLeavesAnEnabledLoginItemAlone) {
    shell.loginItems().setStatus(LoginItemStatus::enabled);
    launch();
    EXPECT_EQ(shell.loginItems().registerCalls(), 0u);
    // The flag is stored here too, so a login item that the user later turns off is not registered
    // again by a later launch.
    EXPECT_TRUE(flag("tolva.didBootstrapLoginItem"));
    EXPECT_TRUE(model->openAtLogin());
}

TEST_F(AppDelegateTest, ShutDownStopsTimerRemovesStatusItemAndTaps) {
    launch();
    // Shows the panel first, so that its being hidden after the quit proves something.
    delegate->showStatusPanel(false);
    EXPECT_FALSE(desktop.eventTaps().taps().empty());
    delegate->quit();
    ASSERT_TRUE(quitIfAsked());
    EXPECT_FALSE(delegate->hasPulseTimer());
    EXPECT_FALSE(delegate->statusPanel()->visible);
    EXPECT_FALSE(delegate->statusItem().has_value());
    EXPECT_TRUE(desktop.eventTaps().taps().empty());
    EXPECT_FALSE(delegate->monitor()->isRunning());
    // No pulse runs any more: the status file stays as it was.
    const std::string before = statusFile();
    // A pulse still running would write the lost trust into the status file, and one second leaves
    // room for four of them.
    desktop.accessibility().setTrusted(false);
    desktop.advance(1.0);
    EXPECT_EQ(statusFile(), before);
}

TEST_F(AppDelegateTest, WorkspaceActivationsReachTheMonitor) {
    launch();
    desktop.typeText("su3cl3  ");
    EXPECT_NE(terminal.field().text(), "su3cl3  ");  // converted
    EXPECT_EQ(delegate->monitor()->converts(), 1);

    // An application without a bundle identifier: only the activation notice tells the monitor.
    sim::SimApplication& tool = desktop.workspace().addApplication(std::nullopt, "tool");
    desktop.workspace().activate(tool);
    // Lets the activation notice be handled before the next key arrives; the key's note depends on
    // it.
    desktop.settle();
    desktop.typeText("a ");
    EXPECT_TRUE(delegate->monitor()->lastKeyNote().ends_with(" front=?")) << delegate->monitor()->lastKeyNote();
}

TEST_F(AppDelegateTest, ReopenShowsThePanelInPreviewPlacement) {
    launch();
    EXPECT_TRUE(delegate->applicationShouldHandleReopen(false));
    ASSERT_TRUE(delegate->statusPanel().has_value());
    EXPECT_TRUE(delegate->statusPanel()->visible);
    EXPECT_TRUE(delegate->statusPanel()->previewPlacement);
    EXPECT_EQ(desktop.workspace().frontmostApplication()->bundleIdentifier, "app.tolva.mac");
    // The panel may be the last window, and closing it must leave the program running.
    EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
    // Closing hides the panel and refuses the close.
    EXPECT_FALSE(delegate->windowShouldClose());
    EXPECT_FALSE(delegate->statusPanel()->visible);
}

TEST_F(AppDelegateTest, StatusPanelTogglesAndRefitsAfterShowing) {
    launch();
    delegate->toggleStatusPanel();
    ASSERT_TRUE(delegate->statusPanel()->visible);
    EXPECT_FALSE(delegate->statusPanel()->previewPlacement);
    EXPECT_EQ(delegate->statusPanel()->fits, 1u);
    desktop.settle();
    // Showing fits the panel once at once, once more when the queued work runs, and again 0.05
    // seconds later; the later two keep the top edge in place.
    EXPECT_EQ(delegate->statusPanel()->fitsKeepingTopEdge, 1u);
    desktop.advance(0.05);
    EXPECT_EQ(delegate->statusPanel()->fitsKeepingTopEdge, 2u);
    delegate->toggleStatusPanel();
    EXPECT_FALSE(delegate->statusPanel()->visible);
    delegate->toggleStatusPanel();
    // Three toggles show, hide and show again: the content is built at each showing and not at the
    // hiding.
    EXPECT_EQ(delegate->statusPanel()->contentBuilds, 2u);
}

TEST_F(AppDelegateTest, PreviewPanelArgumentHidesOnboardingAndShowsThePanel) {
    desktop.accessibility().setTrusted(false);
    launch({"tolva", "--preview-panel"});
    EXPECT_TRUE(delegate->onboarding()->visible);
    EXPECT_FALSE(delegate->statusPanel().has_value());
    // The panel is due 0.4 seconds after launch: 0.39 must still find nothing, and the last 0.01
    // brings it up and hides onboarding.
    desktop.advance(0.39);
    EXPECT_FALSE(delegate->statusPanel().has_value());
    desktop.advance(0.01);
    EXPECT_FALSE(delegate->onboarding()->visible);
    ASSERT_TRUE(delegate->statusPanel().has_value());
    EXPECT_TRUE(delegate->statusPanel()->visible);
    EXPECT_TRUE(delegate->statusPanel()->previewPlacement);
}

}  // namespace
}  // namespace tolva::app
