#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/simulate_script.h"
#include "facade/engine.h"
#include "platform/desktop_roles.h"
#include "sim/memory_preferences_store.h"
#include "sim/sim_application.h"
#include "sim/sim_desktop.h"

namespace tolva::app {
class EventMonitor;
}

namespace tolva::cli {

// The statements of `tolva simulate` that run the application itself on the simulated desktop:
// launching and quitting it, its status icon and status menu, status panel, settings window,
// onboarding panel, exclusion editor and alerts, starting at login and the engine's loading, and
// printing what the application shows.
class ShellLines {
public:
    // What a statement did: whether it was one of these at all and, when it failed, why.
    struct Outcome {
        bool handled = false;
        std::optional<std::string> failure;
    };

    // What the application shares with the rest of the simulation; all of it must outlive this.
    struct Desktop {
        sim::SimDesktop& desktop;
        sim::MemoryPreferencesStore& preferences;  // the application's preferences domain
        // The roles the application's keyboard monitor runs on, readiness check included.
        platform::MonitorRoles monitor;
        // The workspace's application that stands for this program: the first launch runs as
        // that process. Null: every launch is a new application of the workspace.
        sim::SimApplication* ownEntry = nullptr;
        // Loaded at the first launch that needs it, and kept, when not given.
        std::shared_ptr<const Engine> engine;
    };

    explicit ShellLines(Desktop desktop);
    ~ShellLines();
    ShellLines(const ShellLines&) = delete;
    ShellLines& operator=(const ShellLines&) = delete;

    // Runs the statement when it is one of these; print statements write one line to `out`.
    Outcome run(const ScriptStatement& statement, std::ostream& out);

    // Whether the application has been launched and has not ended.
    bool running() const;
    // The running application's keyboard monitor; null when it is not running or has none.
    app::EventMonitor* monitor();

    // The statements, for the command's help text.
    static std::string_view help();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tolva::cli
