/*
 * Runs an AppDelegate against a simulated shell and desktop, so that a test can launch the
 * application, look at its model and files, and end it again. A launch makes a process, takes its
 * services, builds the model and the delegate on them and then calls the two start-up callbacks in
 * order. Launches in one test share the desktop, the shell and the private files, while process,
 * model and delegate are replaced each time. An engine error has to be set before the launch that
 * should meet it.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app/diagnostics/diagnostic_log.h"
#include "app/diagnostics/status_file.h"
#include "app/model/app_model.h"
#include "app/monitor/event_monitor.h"
#include "app/shell/app_delegate.h"
#include "facade/engine.h"
#include "sim/memory_private_files.h"
#include "sim/sim_desktop.h"
#include "sim/sim_shell.h"

namespace tolva::app {

// One engine for the whole test program: loading it is the slow part of a launch.
inline std::shared_ptr<Engine> sharedEngine() {
    // Runs once per program, on first use. A failed load is kept too: it is reported in the test
    // that came first, and later callers get the same null pointer.
    static const std::shared_ptr<Engine> engine = [] {
        auto loaded = Engine::load();
        if (auto* error = std::get_if<Engine::Error>(&loaded)) {
            ADD_FAILURE() << "engine: " << error->description();
            return std::shared_ptr<Engine>();
        }
        return std::get<std::shared_ptr<Engine>>(std::move(loaded));
    }();
    return engine;
}

// The application on a simulated desktop with Terminal in front; launch() runs both start-up
// callbacks, quitIfAsked() the shut-down when the application asked to terminate.
class ShellFixture : public testing::Test {
protected:
    ShellFixture() {
        DiagnosticLog::reset();
        DiagnosticLog::configure({files, "/sim", [] { return std::string("12:00:00.000"); }});
        desktop.workspace().activate(terminal);
        desktop.settle();
    }
    // The delegate goes first, while the log is still configured and the shell and desktop it was
    // built on still exist.
    ~ShellFixture() override {
        delegate.reset();
        DiagnosticLog::reset();
    }

    void launch(std::vector<std::string> arguments = {"tolva"}) {
        process = &shell.launchProcess(std::move(arguments));
        const platform::ShellServices services = shell.services(*process);
        model = AppModel::make({services.desktop.mainQueue, services.desktop.accessibility, services.loginItems});
        // Counts each request and returns the error if one is set, so a test can tell whether a
        // launch asked for the engine at all.
        AppDelegate::EngineLoader loader = [this]() -> std::variant<std::shared_ptr<const Engine>, Engine::Error> {
            ++engineLoads;
            if (engineError) return *engineError;
            return sharedEngine();
        };
        delegate = AppDelegate::make(services, model, loader);
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
        desktop.settle();
    }

    // Runs the shut-down when the application asked to terminate; true when it did.
    bool quitIfAsked() {
        if (process == nullptr || !process->terminateRequested()) return false;
        // The delegate gets its callback while the process still exists; ending the process comes
        // last.
        delegate->applicationWillTerminate();
        shell.endProcess(*process);
        return true;
    }

    std::string statusFile() const { return files->contents("/sim/tolva-status.txt").value_or("(none)"); }
    bool flag(std::string_view key) { return shell.preferences().boolValue(key); }

    std::shared_ptr<sim::MemoryPrivateFiles> files = std::make_shared<sim::MemoryPrivateFiles>();
    sim::SimDesktop desktop;
    // Built on the desktop, so it must stay declared after it; terminal depends on the same order.
    sim::SimShell shell{desktop};
    sim::SimApplication& terminal = desktop.workspace().addApplication("com.apple.Terminal", "Terminal");
    sim::SimOwnApplication* process = nullptr;
    std::shared_ptr<AppModel> model;
    std::shared_ptr<AppDelegate> delegate;
    std::optional<Engine::Error> engineError;
    int engineLoads = 0;
};

}  // namespace tolva::app
