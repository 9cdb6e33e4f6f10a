// The keyboard monitor's cost per event on the simulated desktop: a key that
// converts nothing (settings read, front application, session call, note) and
// a double-space conversion with its replacement typed back.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/diagnostics/diagnostic_log.h"
#include "app/model/settings_store.h"
#include "app/monitor/converter.h"
#include "app/monitor/event_monitor.h"
#include "facade/engine.h"
#include "linux/json_preferences_store.h"
#include "sim/key_codes.h"
#include "sim/memory_preferences_store.h"
#include "sim/memory_private_files.h"
#include "sim/sim_desktop.h"
#include "sim/sim_event.h"
#include "sim/us_keyboard.h"

namespace {

using namespace tolva;

std::shared_ptr<const Engine> engine() {
    static const std::shared_ptr<const Engine> loaded = [] {
        auto result = Engine::load();
        if (!std::holds_alternative<std::shared_ptr<Engine>>(result)) {
            std::fprintf(stderr, "the engine did not load\n");
            std::exit(1);
        }
        return std::shared_ptr<const Engine>(std::get<std::shared_ptr<Engine>>(std::move(result)));
    }();
    return loaded;
}

// A desktop with an editor in front and the monitor's tap running.
struct Bed {
    explicit Bed(platform::PreferencesStore& preferences) : settings(preferences) {
        app::DiagnosticLog::configure({files, "/bench", [] { return std::string("00:00:00.000"); }});
        editor = &desktop.workspace().addApplication(std::string("com.example.editor"), "Editor");
        desktop.workspace().activate(*editor);
        desktop.settle();
        monitor = std::make_unique<app::EventMonitor>(app::engineConverter(engine()), settings, desktop.monitorRoles());
        monitor->ensureRunning();
    }
    ~Bed() {
        monitor.reset();
        app::DiagnosticLog::reset();
    }

    void keyDown(std::uint16_t code, char character) {
        desktop.eventTaps().inject(
            sim::SimEvent::key(code, true, 0, std::u16string(1, static_cast<char16_t>(character))));
    }

    sim::SimDesktop desktop;
    app::SettingsStore settings;
    std::shared_ptr<sim::MemoryPrivateFiles> files = std::make_shared<sim::MemoryPrivateFiles>();
    sim::SimApplication* editor = nullptr;
    std::unique_ptr<app::EventMonitor> monitor;
};

void typeLettersThroughHeadTap(benchmark::State& state, platform::PreferencesStore& preferences) {
    Bed bed(preferences);
    const std::string letters = "helloworldtypingletters";
    std::size_t i = 0;
    for (auto _ : state) {
        const char letter = letters[i % letters.size()];
        bed.keyDown(sim::UsKeyboard::strokeFor(static_cast<char32_t>(letter))->keyCode, letter);
        // The field is emptied now and then so that it stays small; the run keeps its last 180 characters.
        if (++i % 4096 == 0) bed.editor->field().clear();
    }
    if (bed.monitor->converts() != 0) state.SkipWithError("a letter converted");
}

void BM_KeyThroughHeadTap(benchmark::State& state) {
    sim::MemoryPreferencesStore preferences;
    typeLettersThroughHeadTap(state, preferences);
}
BENCHMARK(BM_KeyThroughHeadTap);

// The same with the settings in the JSON file store the Linux desktop uses.
void BM_KeyThroughHeadTapJsonSettings(benchmark::State& state) {
    char folder[] = "/tmp/tolva-monitor-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/settings.json";
    {
        linux_host::JsonPreferencesStore preferences(path);
        preferences.setStringArray(app::SettingsStore::kExcludedBundleIDsKey, {"com.example.other"});
        typeLettersThroughHeadTap(state, preferences);
    }
    std::remove(path.c_str());
    rmdir(folder);
}
BENCHMARK(BM_KeyThroughHeadTapJsonSettings);

// The second space of "su3cl3  ": the engine's decision, the log line and the
// seven Delete presses and two characters typed into the field.
void BM_DoubleSpaceConversion(benchmark::State& state) {
    sim::MemoryPreferencesStore preferences;
    Bed bed(preferences);
    for (auto _ : state) {
        state.PauseTiming();
        bed.desktop.settle();  // the input-source switch queued by the last conversion
        bed.editor->field().clear();
        for (char c : std::string("su3cl3 ")) {
            bed.keyDown(sim::UsKeyboard::strokeFor(static_cast<char32_t>(c))->keyCode, c);
        }
        state.ResumeTiming();
        bed.keyDown(sim::KeyCode::space, ' ');
    }
    if (bed.editor->field().text() != "你好") state.SkipWithError("the run did not convert");
}
BENCHMARK(BM_DoubleSpaceConversion)->Unit(benchmark::kMicrosecond);

}  // namespace
