// The fcitx5 module's cost per key inside fcitx5's key path: a key event of a GTK-like input
// context (surrounding text) through the key source, the monitor and the text output, for a letter
// the module commits itself and for the second space of a double space, which converts and edits
// the field. The input context records what it would send the client.

#include <benchmark/benchmark.h>

#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/model/settings_store.h"
#include "app/monitor/converter.h"
#include "app/monitor/event_monitor.h"
#include "facade/engine.h"
#include "fcitx5/field_text_output.h"
#include "fcitx5/focused_field.h"
#include "fcitx5/framework_readiness.h"
#include "fcitx5/input_context_keys.h"
#include "fcitx5/password_field_probe.h"
#include "linux/system_clocks.h"
#include "sim/memory_preferences_store.h"

namespace {

using namespace tolva;

class CountingContext final : public fcitx::InputContext {
public:
    explicit CountingContext(fcitx::InputContextManager& manager) : InputContext(manager, "gtk_text") {
        created();
        setCapabilityFlags(fcitx::CapabilityFlags{fcitx::CapabilityFlag::SurroundingText});
    }
    ~CountingContext() override { destroy(); }
    const char* frontend() const override { return "dbus"; }
    std::size_t sent = 0;

protected:
    void commitStringImpl(const std::string&) override { ++sent; }
    void deleteSurroundingTextImpl(int, unsigned int) override { ++sent; }
    void forwardKeyImpl(const fcitx::ForwardKeyEvent&) override { ++sent; }
    void updatePreeditImpl() override {}
};

class DroppingLoop final : public platform::MainLoop {
public:
    void post(std::function<void()>) override {}
    std::unique_ptr<platform::Timer> after(double, std::function<void()>) override { return nullptr; }
    std::unique_ptr<platform::Timer> every(double, std::function<void()>) override { return nullptr; }
    std::unique_ptr<platform::FdWatch> watch(int, unsigned, std::function<void(unsigned)>) override { return nullptr; }
    void quit() override {}
};

class PlainKeyboard final : public platform::InputMethodControl {
public:
    platform::InputMethodKind currentKind() const override { return platform::InputMethodKind::plainLayout; }
    std::string currentIdentifier() const override { return "keyboard-us"; }
    std::vector<platform::InputMethod> enabledMethods() const override { return {}; }
    bool select(std::string_view) override { return false; }
    void refresh() override {}
    util::Subscription observeChanges(std::function<void()>) override { return {}; }
};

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

// The module's objects around one focused input context, as the add-on wires them.
struct ModuleBed {
    ModuleBed() {
        preferences.setBool(app::SettingsStore::kSwitchToChineseIMEKey, false);
        field.focusIn(context);
        monitor.ensureRunning();
    }
    void press(const char* key) {
        fcitx::KeyEvent event(&context, fcitx::Key(key));
        keys.handle(event);
    }

    fcitx::InputContextManager manager;
    CountingContext context{manager};
    fcitx5::FocusedField field;
    DroppingLoop loop;
    linux_host::MonotonicUptimeClock clock;
    PlainKeyboard inputMethods;
    fcitx5::InputContextKeys keys{field, inputMethods};
    fcitx5::FieldTextOutput text{field, keys, loop};
    fcitx5::PasswordFieldProbe secureInput{field};
    fcitx5::FrameworkReadiness readiness;
    sim::MemoryPreferencesStore preferences;
    app::SettingsStore settings{preferences};
    app::EventMonitor monitor{app::engineConverter(engine()),
                              settings,
                              {loop, clock, keys, text, field, inputMethods, secureInput, readiness}};
};

// A letter and an arrow key (a boundary, so that the run does not grow): two keys per iteration.
void BM_LetterAndBoundary(benchmark::State& state) {
    ModuleBed bed;
    for (auto _ : state) {
        bed.press("a");
        bed.press("Left");
    }
    benchmark::DoNotOptimize(bed.context.sent);
}
BENCHMARK(BM_LetterAndBoundary)->Unit(benchmark::kMicrosecond);

void BM_ConvertingSpace(benchmark::State& state) {
    ModuleBed bed;
    for (auto _ : state) {
        state.PauseTiming();
        bed.press("Escape");
        for (const char* key : {"s", "u", "3", "c", "l", "3", "space"}) bed.press(key);
        const std::size_t before = bed.context.sent;
        state.ResumeTiming();
        bed.press("space");
        if (bed.context.sent != before + 2) state.SkipWithError("the double space did not convert");
    }
}
BENCHMARK(BM_ConvertingSpace)->Unit(benchmark::kMicrosecond);

}  // namespace
