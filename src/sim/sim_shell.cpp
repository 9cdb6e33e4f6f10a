/*
 * Starts and ends simulated processes of the application on one desktop and hands each its
 * services. launchProcess creates the process object, services joins it with members that all
 * processes share, and endProcess marks it ended but keeps the object. Alerts, login items and log
 * lines therefore carry over between launches.
 */
#include "sim/sim_shell.h"

namespace tolva::sim {

// Members are built in declaration order: inputSources_ must be bound before sourceMethods_, which
// its in-class initializer builds from it, and monitorRoles_ takes sourceMethods_ in turn.
SimShell::SimShell(SimDesktop& desktop, MemoryPreferencesStore* preferences, SimInputSources* inputSources)
    : desktop_(desktop),
      preferences_(preferences != nullptr ? *preferences : ownPreferences_),
      runningApplications_(desktop.workspace()),
      ownInputSources_(inputSources != nullptr ? std::nullopt : std::make_optional<SimInputSources>(desktop)),
      inputSources_(inputSources != nullptr ? *inputSources : *ownInputSources_),
      wallClock_(desktop.clock(), SimDesktop::kStartUptime),
      monitorRoles_(desktop.monitorRoles(&sourceMethods_)) {}

SimOwnApplication& SimShell::launchProcess(std::vector<std::string> arguments, SimApplication* entry) {
    if (entry == nullptr) entry = &desktop_.workspace().addApplication(std::string(kBundleIdentifier), "Tolva");
    processes_.push_back(std::make_unique<SimOwnApplication>(desktop_.workspace(), *entry, std::move(arguments)));
    return *processes_.back();
}

void SimShell::endProcess(SimOwnApplication& process) {
    runningApplications_.markEnded(process.processIdentifier());
    // If another application is in front, it stays there.
    if (desktop_.workspace().front() == &process.self()) desktop_.workspace().deactivateAll();
}

SimApplication& SimShell::addOtherInstance() {
    return desktop_.workspace().addApplication(std::string(kBundleIdentifier), "Tolva");
}

platform::ShellServices SimShell::services(SimOwnApplication& process) {
    return {desktop_.services(),  process,    runningApplications_, loginItems_,    alerts_,       urls_, systemLog_,
            accessibilityPrompt_, wallClock_, preferences_,         &inputSources_, &monitorRoles_};
}

}  // namespace tolva::sim
