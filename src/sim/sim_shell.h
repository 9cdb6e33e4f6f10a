#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell_services.h"
#include "sim/memory_preferences_store.h"
#include "sim/sim_alerts.h"
#include "sim/sim_desktop.h"
#include "sim/sim_input_source_methods.h"
#include "sim/sim_input_sources.h"
#include "sim/sim_login_items.h"
#include "sim/sim_own_application.h"
#include "sim/sim_running_applications.h"
#include "sim/sim_shell_recorders.h"
#include "sim/sim_wall_clock.h"

namespace tolva::sim {

// The shell's side of a simulated desktop: what outlives one run of the application (the
// preferences, the login item, alerts, opened addresses, system-log lines, permission prompts and
// the input sources), and the running copy of the application itself. Each launch adds a new
// process of the application to the workspace; quitting ends it.
class SimShell {
public:
    static constexpr std::string_view kBundleIdentifier = "app.tolva.mac";

    // `desktop`, and `preferences` and `inputSources` when given, must outlive this; without them
    // the shell keeps its own.
    explicit SimShell(SimDesktop& desktop, MemoryPreferencesStore* preferences = nullptr,
                      SimInputSources* inputSources = nullptr);
    SimShell(const SimShell&) = delete;
    SimShell& operator=(const SimShell&) = delete;

    // A new process of the application with these command-line arguments (the program's path
    // first); it does not come to the front by itself. It takes `entry` as its place in the
    // workspace when given (an application already there standing for this program), else a new
    // one. Every process object stays valid as long as this.
    SimOwnApplication& launchProcess(std::vector<std::string> arguments = {"tolva"}, SimApplication* entry = nullptr);
    // The process has ended: it no longer counts as running and leaves the front.
    void endProcess(SimOwnApplication& process);
    // Another copy of the application started from elsewhere, already running.
    SimApplication& addOtherInstance();

    // The services for the given process.
    platform::ShellServices services(SimOwnApplication& process);

    SimDesktop& desktop() { return desktop_; }
    MemoryPreferencesStore& preferences() { return preferences_; }
    SimLoginItems& loginItems() { return loginItems_; }
    SimAlerts& alerts() { return alerts_; }
    SimUrlOpener& urls() { return urls_; }
    SimSystemLog& systemLog() { return systemLog_; }
    SimAccessibilityPrompt& accessibilityPrompt() { return accessibilityPrompt_; }
    SimRunningApplications& runningApplications() { return runningApplications_; }
    SimInputSources& inputSources() { return inputSources_; }
    SimWallClock& wallClock() { return wallClock_; }
    // The desktop's roles for the application's keyboard monitor, with this shell's input sources.
    const platform::MonitorRoles& monitorRoles() const { return monitorRoles_; }

private:
    SimDesktop& desktop_;
    MemoryPreferencesStore ownPreferences_;
    MemoryPreferencesStore& preferences_;
    SimLoginItems loginItems_;
    SimAlerts alerts_;
    SimUrlOpener urls_;
    SimSystemLog systemLog_;
    SimAccessibilityPrompt accessibilityPrompt_;
    SimRunningApplications runningApplications_;
    std::optional<SimInputSources> ownInputSources_;
    SimInputSources& inputSources_;
    SimWallClock wallClock_;
    SimInputSourceMethods sourceMethods_{inputSources_, desktop_.inputSource()};
    platform::MonitorRoles monitorRoles_;
    std::vector<std::unique_ptr<SimOwnApplication>> processes_;
};

}  // namespace tolva::sim
