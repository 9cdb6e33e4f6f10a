/*
 * Sets up a started shell controller for window tests on simulated parts, with the real Qt event
 * loop in place of a simulated one. Tests change the world through desktop() and settings(), let
 * Qt process events, and compare the outcome with model(). Windows that send commands get
 * commands(), which leads back to the same controller.
 */
#pragma once

#include <memory>

#include "app/model/app_model.h"
#include "app/model/settings_store.h"
#include "app/shell/shell_controller.h"
#include "app/shell/shell_view.h"
#include "qt/qt_main_loop.h"
#include "qt/shell_command_sink.h"
#include "sim/memory_preferences_store.h"
#include "sim/sim_desktop.h"
#include "sim/sim_shell_roles.h"

namespace tolva::qt::testing {

// A view that shows nothing: the windows under test are made by the tests themselves.
class NoWindows final : public app::ShellView {
public:
    // Answers that the icon is shown, so the controller is not told of a missing tray.
    bool showStatusIcon(const app::StatusIconState&) override { return true; }
    void removeStatusIcon() override {}
    void showStatusPanel(app::PanelPlacement) override {}
    void hideStatusPanel() override {}
    void showOnboarding(const app::OnboardingContent&) override {}
    void hideOnboarding() override {}
    void showSettingsWindow() override {}
    void showExclusionEditor(app::ExclusionEditor&) override {}
    void hideExclusionEditor() override {}
    void showAlert(const app::Alert&, std::function<void()>) override {}
};

// The shell's controller, started on the simulated desktop, with its timers on Qt's event loop:
// the windows under test run their commands on it and show its model.
class ShellBed {
public:
    ShellBed() {
        const platform::ShellRoles simulated = roles_.roles();
        const platform::MonitorRoles& d = simulated.monitor;
        // Takes the simulated roles over one by one, except for the first, the loop. With Qt's
        // loop there, the controller's timers fire while a test waits in QTRY macros or qWait.
        const platform::MonitorRoles monitor{loop_,   d.clock,        d.keys,        d.text,
                                             d.focus, d.inputMethods, d.secureInput, d.readiness};
        // The model is made before the controller, which is given it, and both work on the same
        // loop.
        model_ = app::AppModel::make(loop_);
        controller_ =
            app::ShellController::make({monitor, simulated.autostart, simulated.instance, simulated.preferences,
                                        simulated.wallClock, simulated.systemLog, simulated.urls},
                                       view_, model_, {{"tolva-app"}, 1});
        controller_->start();
    }
    // A destructor's body runs before the members are destroyed, so the controller shuts down
    // while the desktop, the loop and the view still exist.
    ~ShellBed() { controller_->shutDown(); }

    app::AppModel& model() { return *model_; }
    app::ShellController& controller() { return *controller_; }
    app::SettingsStore& settings() { return controller_->settings(); }
    // Holds the controller weakly, so a window that keeps this function does not keep the
    // controller alive. Once the controller is gone, lock() gives null and the command is dropped.
    ShellCommandSink commands() {
        return [weak = std::weak_ptr<app::ShellController>(controller_)](app::ShellCommand command, bool on,
                                                                         double seconds) {
            if (const auto controller = weak.lock()) controller->perform(command, on, seconds);
        };
    }
    sim::SimDesktop& desktop() { return desktop_; }

private:
    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse. roles_ is built from the four above it, and the pointers to the model and the
    // controller are released before the view and the loop.
    sim::SimDesktop desktop_;
    sim::MemoryPreferencesStore preferences_;
    sim::SimAutostart autostart_;
    sim::SimInstanceLock lock_;
    sim::SimShellRoles roles_{desktop_, preferences_, autostart_, lock_};
    QtMainLoop loop_;
    NoWindows view_;
    std::shared_ptr<app::AppModel> model_;
    std::shared_ptr<app::ShellController> controller_;
};

}  // namespace tolva::qt::testing
