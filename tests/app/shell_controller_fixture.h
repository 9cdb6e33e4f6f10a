#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app/diagnostics/diagnostic_log.h"
#include "app/model/app_model.h"
#include "app/monitor/event_monitor.h"
#include "app/shell/shell_controller.h"
#include "facade/engine.h"
#include "sim/memory_preferences_store.h"
#include "sim/memory_private_files.h"
#include "sim/recording_shell_view.h"
#include "sim/sim_desktop.h"
#include "sim/sim_shell_roles.h"

namespace tolva::app {

using sim::RecordingShellView;

// One engine for the whole test program: loading it is the slow part of a start.
inline std::shared_ptr<const Engine> controllerTestEngine() {
    static const std::shared_ptr<const Engine> engine = [] {
        auto loaded = ShellController::loadEmbeddedEngine();
        if (auto* error = std::get_if<Engine::Error>(&loaded)) {
            ADD_FAILURE() << "engine: " << error->description();
            return std::shared_ptr<const Engine>();
        }
        return std::get<std::shared_ptr<const Engine>>(std::move(loaded));
    }();
    return engine;
}

// One process of the program on the simulated desktop: its roles, its view, its model and its
// controller.
struct ControllerProcess {
    ControllerProcess(sim::SimDesktop& desktop, sim::MemoryPreferencesStore& preferences, sim::SimAutostart& autostart,
                      sim::SimInstanceLock& lock)
        : roles(desktop, preferences, autostart, lock), model(AppModel::make(desktop.loop())) {}

    sim::SimShellRoles roles;
    RecordingShellView view;
    std::shared_ptr<AppModel> model;
    std::shared_ptr<ShellController> controller;
    bool started = false;
};

// The program on a simulated desktop with Terminal in front. start() makes a process and runs
// its controller's start-up; the preferences, the autostart switch and the instance lock are the
// desktop's, shared by every process.
class ShellControllerFixture : public testing::Test {
protected:
    ShellControllerFixture() {
        DiagnosticLog::reset();
        DiagnosticLog::configure({files, "/sim", [] { return std::string("12:00:00.000"); }});
        desktop.workspace().activate(terminal);
        desktop.settle();
    }
    ~ShellControllerFixture() override {
        for (auto& process : processes) process->controller.reset();
        DiagnosticLog::reset();
    }

    // A new process, started; it becomes `current` (with `view`, `model`, `controller`).
    ControllerProcess& start(std::vector<std::string> arguments = {"tolva-app"},
                             const std::function<void(ControllerProcess&)>& beforeStart = {}) {
        processes.push_back(std::make_unique<ControllerProcess>(desktop, preferences, autostart, lock));
        ControllerProcess& process = *processes.back();
        ShellController::EngineLoader loader = [this]() -> std::variant<std::shared_ptr<const Engine>, Engine::Error> {
            ++engineLoads;
            if (engineError) return *engineError;
            return controllerTestEngine();
        };
        process.controller = ShellController::make(process.roles.roles(), process.view, process.model,
                                                   {std::move(arguments), 4242}, loader);
        if (beforeStart) beforeStart(process);
        process.started = process.controller->start();
        desktop.settle();
        current = &process;
        return process;
    }

    RecordingShellView& view() { return current->view; }
    AppModel& model() { return *current->model; }
    ShellController& controller() { return *current->controller; }
    sim::SimShellRoles& roles() { return current->roles; }

    void expectFeedback(const std::string& text, bool error) {
        EXPECT_EQ(model().feedback(), text);
        EXPECT_EQ(model().feedbackIsError(), error);
    }
    std::string statusFile() const { return files->contents("/sim/tolva-status.txt").value_or("(none)"); }
    bool flag(std::string_view key) { return preferences.boolValue(key); }

    std::shared_ptr<sim::MemoryPrivateFiles> files = std::make_shared<sim::MemoryPrivateFiles>();
    sim::SimDesktop desktop;
    sim::MemoryPreferencesStore preferences;
    sim::SimAutostart autostart;
    sim::SimInstanceLock lock;
    sim::SimApplication& terminal = desktop.workspace().addApplication("com.apple.Terminal", "Terminal");
    std::vector<std::unique_ptr<ControllerProcess>> processes;
    ControllerProcess* current = nullptr;
    std::optional<Engine::Error> engineError;
    int engineLoads = 0;
};

}  // namespace tolva::app
