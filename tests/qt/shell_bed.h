#pragma once

#include <memory>

#include "app/shell/app_delegate.h"
#include "app/model/app_model.h"
#include "app/model/settings_store.h"
#include "qt/qt_main_queue.h"
#include "qt/shell_command_sink.h"
#include "sim/sim_desktop.h"
#include "sim/sim_shell.h"

namespace tolva::qt::testing {

// The application shell, launched on the simulated desktop, with its main-queue work run by Qt's
// event loop: the windows under test run their commands on it and show its model.
class ShellBed {
public:
    ShellBed() {
        platform::ShellServices simulated = shell_.services(shell_.launchProcess());
        const platform::DesktopServices& d = simulated.desktop;
        platform::DesktopServices desktop{d.eventTaps, d.accessibility, d.secureInput, d.inputSource,
                                          d.workspace,  d.clock,         mainQueue_};
        services_ = std::make_unique<platform::ShellServices>(platform::ShellServices{
            desktop, simulated.application, simulated.runningApplications, simulated.loginItems, simulated.alerts,
            simulated.urls, simulated.systemLog, simulated.accessibilityPrompt, simulated.wallClock,
            simulated.preferences, simulated.inputSources, simulated.monitor});
        model_ = app::AppModel::make({mainQueue_, d.accessibility, simulated.loginItems});
        delegate_ = app::AppDelegate::make(*services_, model_);
        delegate_->applicationWillFinishLaunching();
        delegate_->applicationDidFinishLaunching();
    }
    ~ShellBed() { delegate_->applicationWillTerminate(); }

    app::AppModel& model() { return *model_; }
    app::AppDelegate& delegate() { return *delegate_; }
    app::SettingsStore& settings() { return delegate_->settings(); }
    ShellCommandSink commands() { return delegateCommands(*model_); }
    sim::SimDesktop& desktop() { return desktop_; }
    sim::SimShell& shell() { return shell_; }

private:
    sim::SimDesktop desktop_;
    sim::SimShell shell_{desktop_};
    QtMainQueue mainQueue_;
    std::unique_ptr<platform::ShellServices> services_;
    std::shared_ptr<app::AppModel> model_;
    std::shared_ptr<app::AppDelegate> delegate_;
};

}  // namespace tolva::qt::testing
