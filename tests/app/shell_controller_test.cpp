// The shell controller's start-up, pulse, windows and shut-down on the simulated desktop.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/readiness_explanation.h"
#include "shell_controller_fixture.h"

namespace tolva::app {
namespace {

using platform::Readiness;
using platform::ReadinessIssue;
using platform::ReadinessProblem;

// Adds nothing to the fixture except a suite name of its own. GoogleTest builds a new fixture
// object for each test, so preferences, autostart switch and instance lock begin fresh every time,
// while the engine is a function-local static that is shared by the whole program.
class ShellControllerTest : public ShellControllerFixture {};

// One issue whose last member marks it as blocking. Tests set it to keep the monitor off without
// touching the key source itself.
const Readiness kNoXtest{{{ReadinessProblem::missingExtension, "XTEST", true}}};

// Covers the whole effect of one good start: the lock is held, the monitor runs, the pulse is set,
// the icon is live and autostart has been turned on.
TEST_F(ShellControllerTest, FirstStartWithEmptyPreferencesGoesLive) {
    start();
    EXPECT_TRUE(current->started);
    EXPECT_TRUE(roles().instance().holds());
    // Fatal on purpose: the next line dereferences the monitor, which stays null when a start ends
    // as a duplicate.
    ASSERT_NE(controller().monitor(), nullptr);
    EXPECT_TRUE(controller().monitor()->isRunning());
    EXPECT_TRUE(model().isLive());
    EXPECT_TRUE(controller().hasPulseTimer());
    ASSERT_TRUE(view().icon.has_value());
    EXPECT_TRUE(view().icon->live);
    EXPECT_EQ(view().icon->badge, std::nullopt);
    // Live, with a tray: no window comes up.
    EXPECT_EQ(view().onboardingShows, 0u);
    EXPECT_EQ(view().panelShows, 0u);
    // Autostart turned on once, its flag stored.
    EXPECT_EQ(autostart.enableCalls(), 1u);
    EXPECT_TRUE(autostart.isEnabled());
    EXPECT_TRUE(model().openAtLogin());
    EXPECT_TRUE(flag("tolva.didBootstrapLoginItem"));
    // Only the head of the file is compared, in this exact order of lines. The pid is the 4242
    // that the fixture hands to the controller, not that of the test process.
    EXPECT_TRUE(statusFile().starts_with("trusted=true\ntap=true\nlive=true\nkeys=0\nconverts=0\nnote=\npid=4242\n"))
        << statusFile();
}

// Runs one process after another on the same desktop, each with another reason why the monitor
// cannot run.
TEST_F(ShellControllerTest, ADesktopThatCannotRunTheMonitorGetsItsExplanation) {
    const Readiness cases[] = {
        kNoXtest,
        {{{ReadinessProblem::noDisplay, "", true}}},
        // A limit that does not block comes after the blocking issue it is listed with.
        {{{ReadinessProblem::waylandSession, "", false},
          {ReadinessProblem::extensionTooOld, "XInputExtension 2.0", true}}},
    };
    for (const Readiness& readiness : cases) {
        SCOPED_TRACE(readinessExplanation(readiness.issues.front()));
        // The callback runs after the controller is made but before its start(), so the readiness
        // is already in place when the start-up looks at it.
        start({"tolva-app"}, [&](ControllerProcess& p) { p.roles.readiness().set(readiness); });
        EXPECT_FALSE(controller().monitor()->isRunning());
        EXPECT_FALSE(model().isLive());
        ASSERT_TRUE(view().onboarding.has_value());
        EXPECT_EQ(*view().onboarding, readinessOnboarding(readiness));
        EXPECT_EQ(view().icon->badge, "!");
        EXPECT_FALSE(view().icon->live);
        EXPECT_TRUE(statusFile().starts_with("trusted=false\ntap=false\nlive=false\n")) << statusFile();
        // Gives up the instance lock. Without this the next round's start would find the lock
        // taken and end as a duplicate with no monitor.
        controller().shutDown();
    }
}

// Tells the two status lines apart: trusted follows the readiness, which is fine here, while tap
// says whether the key source could be attached.
TEST_F(ShellControllerTest, ReadyButTheKeySourceRefusedSaysSo) {
    // Both tap locations are refused before start(), because the start-up already tries to attach
    // the key source.
    desktop.eventTaps().setRefused(sim::TapLocation::session, true);
    desktop.eventTaps().setRefused(sim::TapLocation::annotatedSession, true);
    start();
    ASSERT_TRUE(view().onboarding.has_value());
    EXPECT_EQ(view().onboarding->message, "Tolva 無法監聽按鍵：按鍵監聽沒有接上\n請結束 Tolva 再開一次。");
    EXPECT_TRUE(statusFile().starts_with("trusted=true\ntap=false\nlive=false\n")) << statusFile();
}

TEST_F(ShellControllerTest, RefusedDiagnosticFilesAreSaidOnceInAnAlert) {
    start();
    desktop.advance(0.5);
    EXPECT_TRUE(view().alerts.empty());
    DiagnosticLog::noteRefused("/sim/tolva-events.log: belongs to another user");
    // The pulse runs every 0.25 s, so 1.0 s gives the refusal four chances to be reported.
    desktop.advance(1.0);  // four pulses: one alert
    ASSERT_EQ(view().alerts.size(), 1u);
    EXPECT_EQ(view().alerts[0].messageText, "Tolva 寫不進診斷紀錄");
    EXPECT_NE(view().alerts[0].informativeText.find("/sim/tolva-events.log: belongs to another user"),
              std::string::npos);
    EXPECT_TRUE(view().dismissAlert());
    desktop.advance(1.0);
    // The view's list keeps dismissed alerts, so a size of 1 means that no second one was raised,
    // even after the first was closed.
    EXPECT_EQ(view().alerts.size(), 1u);  // not again
}

TEST_F(ShellControllerTest, BecomingReadyGoesLiveWithinAPulseAndHidesTheOnboarding) {
    start({"tolva-app"}, [](ControllerProcess& p) { p.roles.readiness().set(kNoXtest); });
    ASSERT_TRUE(view().onboarding.has_value());
    // An empty issue list means ready. Nothing else tells the controller; it finds out on its next
    // pulse.
    roles().readiness().set({});
    desktop.advance(0.25);
    EXPECT_TRUE(controller().monitor()->isRunning());
    EXPECT_TRUE(model().isLive());
    EXPECT_TRUE(view().icon->live);
    EXPECT_FALSE(view().onboarding.has_value());
    EXPECT_TRUE(statusFile().starts_with("trusted=true\ntap=true\nlive=true\n"));
    // Shown once per start: a later decision does not bring it back.
    controller().showOnboarding();
    EXPECT_EQ(view().onboardingShows, 1u);
}

TEST_F(ShellControllerTest, TheIconIsToldOnlyOfChanges) {
    start();
    // Taken after start(), so the calls made by the start-up itself are not counted below.
    const std::size_t calls = view().iconCalls;
    desktop.advance(1.0);  // four pulses, nothing changed
    EXPECT_EQ(view().iconCalls, calls);
    roles().readiness().set(kNoXtest);
    // Readiness is blocked before the stop, so that the next pulse finds the monitor off and has
    // no ready desktop on which to start it again.
    controller().monitor()->stop();
    desktop.advance(0.25);
    EXPECT_EQ(view().iconCalls, calls + 1);
    EXPECT_EQ(view().icon->badge, "!");
}

TEST_F(ShellControllerTest, ASecondStartBringsTheFirstForwardAndTouchesNothing) {
    // The reference stays good when a second process is added, since the fixture's vector holds
    // pointers and only those move as it grows.
    ControllerProcess& first = start();
    const auto preferencesBefore = preferences.snapshot();
    ControllerProcess& second = start();
    EXPECT_FALSE(second.started);
    EXPECT_TRUE(second.controller->isDuplicateInstance());
    // The fixture's loader counts every call, even though the engine itself is cached, so 1 shows
    // that the duplicate never asked for an engine.
    EXPECT_EQ(engineLoads, 1);
    EXPECT_EQ(second.controller->monitor(), nullptr);
    EXPECT_EQ(second.view.iconCalls, 0u);
    // The autostart switch belongs to the desktop and is shared by both processes; the single call
    // is the first one's.
    EXPECT_EQ(autostart.enableCalls(), 1u);
    EXPECT_EQ(preferences.snapshot(), preferencesBefore);
    // The first shows its status panel.
    EXPECT_EQ(first.roles.instance().activationRequests(), 1u);
    EXPECT_EQ(first.view.panel, PanelPlacement::centred);
    desktop.advance(1.0);
    EXPECT_NE(statusFile(), "(none)");
    EXPECT_TRUE(first.roles.instance().holds());
}

TEST_F(ShellControllerTest, WithoutATrayTheProgramShowsItsPanelAndTakesAnIconLater) {
    start({"tolva-app"}, [](ControllerProcess& p) { p.view.trayAvailable = false; });
    EXPECT_FALSE(controller().hasStatusIcon());
    EXPECT_EQ(view().panel, PanelPlacement::centred);
    // A second start brings the panel back after it was closed.
    controller().statusPanelClosed();
    EXPECT_FALSE(view().panel.has_value());
    // Saved before the next start(), which points current, and with it view() and controller(), at
    // the new process.
    ControllerProcess& first = *current;
    start();
    EXPECT_EQ(first.view.panel, PanelPlacement::centred);
    // From here the helpers speak of the first process again, the one that holds the lock and has
    // a running pulse.
    current = &first;
    // A tray that appears later gets the icon.
    view().trayAvailable = true;
    desktop.advance(0.25);
    EXPECT_TRUE(controller().hasStatusIcon());
    ASSERT_TRUE(view().icon.has_value());
    EXPECT_TRUE(view().icon->live);
}

// Two windows are due at once here: the onboarding for the blocked monitor and the panel that
// stands in for a missing icon. The panel waits until the onboarding is dismissed.
TEST_F(ShellControllerTest, WithoutATrayNorTheMonitorTheOnboardingComesFirstThenThePanel) {
    start({"tolva-app"}, [](ControllerProcess& p) {
        p.view.trayAvailable = false;
        p.roles.readiness().set(kNoXtest);
    });
    EXPECT_TRUE(view().onboarding.has_value());
    EXPECT_FALSE(view().panel.has_value());
    controller().onboardingChosen(OnboardingAction::dismissOnboarding);
    EXPECT_FALSE(view().onboarding.has_value());
    EXPECT_EQ(view().panel, PanelPlacement::centred);
}

TEST_F(ShellControllerTest, EngineFailureAlertsThenQuits) {
    // Must be set before start(): the fixture's loader then returns this error in place of the
    // shared engine.
    engineError = Engine::Error{Engine::Error::Kind::missingResource, "lexicon.txt"};
    start();
    // A failed engine still counts as a started process, because it has to live on until its alert
    // is dismissed. Only that dismissal requests the quit.
    EXPECT_TRUE(current->started);
    ASSERT_EQ(view().alerts.size(), 1u);
    EXPECT_EQ(view().alerts[0], (Alert{"Tolva 讀不到詞庫", "請重新安裝。" + engineError->description()}));
    EXPECT_EQ(autostart.enableCalls(), 0u);
    EXPECT_EQ(view().iconCalls, 0u);
    EXPECT_FALSE(controller().hasPulseTimer());
    EXPECT_FALSE(desktop.loop().quitRequested());
    ASSERT_TRUE(view().dismissAlert());
    EXPECT_TRUE(desktop.loop().quitRequested());
    // Shut-down also has to work for a process that never got as far as a pulse or an icon, and it
    // still gives the lock back.
    controller().shutDown();
    EXPECT_FALSE(roles().instance().holds());
}

TEST_F(ShellControllerTest, AutostartIsTurnedOnOnceAndAFailureOnlyLogged) {
    autostart.setFailure("read-only home");
    start();
    EXPECT_EQ(roles().systemLog().lines(),
              std::vector<std::string>{"Tolva: login item register failed: read-only home"});
    EXPECT_TRUE(view().alerts.empty());
    // The flag records that the attempt was made, not that it succeeded, which is why one failure
    // ends the attempts for good.
    EXPECT_TRUE(flag("tolva.didBootstrapLoginItem"));
    controller().quit();
    EXPECT_TRUE(desktop.loop().quitRequested());

    autostart.setFailure(std::nullopt);
    start();
    EXPECT_EQ(autostart.enableCalls(), 1u);  // not retried
    // Each process has its own system log, so the line written by the first one does not show up
    // here.
    EXPECT_TRUE(roles().systemLog().lines().empty());
}

TEST_F(ShellControllerTest, BootstrapLeavesAnEnabledAutostartAlone) {
    autostart.setEnabled(true);
    start();
    // setEnabled() does not count as an enable call, so 0 means that the start-up itself never
    // switched autostart on. The flag is stored all the same.
    EXPECT_EQ(autostart.enableCalls(), 0u);
    EXPECT_TRUE(flag("tolva.didBootstrapLoginItem"));
    EXPECT_TRUE(model().openAtLogin());
}

// A claim that fails is not the same as a lock held by another process: the first is logged and
// the start goes on, the second ends it as a duplicate.
TEST_F(ShellControllerTest, AFailedInstanceClaimIsLoggedAndTheProgramRuns) {
    start({"tolva-app"}, [](ControllerProcess& p) { p.roles.instance().setFailure("no runtime folder"); });
    EXPECT_TRUE(current->started);
    EXPECT_EQ(roles().systemLog().lines(),
              std::vector<std::string>{"Tolva: single-instance claim failed: no runtime folder"});
    EXPECT_TRUE(controller().monitor()->isRunning());
}

TEST_F(ShellControllerTest, ShutDownStopsThePulseRemovesTheIconStopsTheMonitorAndReleases) {
    start();
    // Opens the panel so that the shut-down has a window to take away.
    controller().statusIconActivated();
    ASSERT_TRUE(view().panel.has_value());
    controller().shutDown();
    EXPECT_FALSE(controller().hasPulseTimer());
    EXPECT_FALSE(view().panel.has_value());
    EXPECT_FALSE(view().icon.has_value());
    EXPECT_FALSE(controller().monitor()->isRunning());
    EXPECT_FALSE(roles().instance().holds());
    // No pulse runs any more: the status file stays as it was.
    const std::string before = statusFile();
    // A pulse would turn trusted=true into trusted=false in the file, so unchanged contents prove
    // that none ran.
    roles().readiness().set(kNoXtest);
    desktop.advance(1.0);
    EXPECT_EQ(statusFile(), before);
    controller().shutDown();  // again: nothing happens
}

TEST_F(ShellControllerTest, TheMonitorConvertsInTheFocusedApplication) {
    start();
    // On the standard Zhuyin layout su3 is ㄋㄧˇ and cl3 is ㄏㄠˇ, giving 你好. The field ends up with
    // those two characters alone, so neither the six keys nor the two spaces remain.
    desktop.typeText("su3cl3  ");
    EXPECT_EQ(terminal.field().text(), "你好");
    EXPECT_EQ(controller().monitor()->converts(), 1);
    // The monitor's own count is up to date at once; the model's undo state and the status file
    // are checked after a pulse has run.
    desktop.advance(0.25);
    EXPECT_TRUE(model().canUndo());
    EXPECT_NE(statusFile().find("converts=1\n"), std::string::npos) << statusFile();
}

TEST_F(ShellControllerTest, TheStatusIconTogglesThePanelNearIt) {
    start();
    controller().statusIconActivated();
    EXPECT_EQ(view().panel, PanelPlacement::nearStatusIcon);
    controller().statusIconActivated();
    EXPECT_FALSE(view().panel.has_value());
    controller().statusIconActivated();
    controller().statusPanelClosed();
    EXPECT_FALSE(view().panel.has_value());
    // Two of the three clicks opened the panel and the one between them hid it, so the count is 2.
    EXPECT_EQ(view().panelShows, 2u);
    // A panel brought up elsewhere by a second start moves to the icon; the next click hides it.
    controller().comeForward();
    EXPECT_EQ(view().panel, PanelPlacement::centred);
    // A click hides the panel only when it is already at the icon. One shown in the centre is
    // moved instead, so it takes two clicks to be rid of it.
    controller().statusIconActivated();
    EXPECT_EQ(view().panel, PanelPlacement::nearStatusIcon);
    controller().statusIconActivated();
    EXPECT_FALSE(view().panel.has_value());
}

TEST_F(ShellControllerTest, PreviewPanelArgumentHidesTheOnboardingAndShowsThePanel) {
    start({"tolva-app", "--preview-panel"}, [](ControllerProcess& p) { p.roles.readiness().set(kNoXtest); });
    EXPECT_TRUE(view().onboarding.has_value());
    EXPECT_FALSE(view().panel.has_value());
    // Stops just short of the 0.4 s after which the preview takes over, but past the pulse at 0.25
    // s, showing that an ordinary pulse does not swap the windows.
    desktop.advance(0.39);
    EXPECT_FALSE(view().panel.has_value());
    desktop.advance(0.01);
    EXPECT_FALSE(view().onboarding.has_value());
    EXPECT_EQ(view().panel, PanelPlacement::centred);
}

}  // namespace
}  // namespace tolva::app
