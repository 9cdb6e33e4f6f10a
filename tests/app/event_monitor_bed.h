/*
 * Provides the fixture and the shared engine for the event monitor tests. SetUp builds the
 * desktop, log and settings first and the monitor last; tests then send keys through the helpers
 * and read the result from the field or the log. Time moves only when a test advances it, and the
 * pulse rearms itself on the desktop's queue. The log clock is a constant, so tests can compare
 * whole lines.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/diagnostics/diagnostic_log.h"
#include "app/model/settings_store.h"
#include "app/monitor/converter.h"
#include "app/monitor/event_monitor.h"
#include "facade/engine.h"
#include "sim/key_codes.h"
#include "sim/memory_preferences_store.h"
#include "sim/memory_private_files.h"
#include "sim/sim_desktop.h"

namespace tolva::test {

namespace KeyCode = sim::KeyCode;
namespace Flag = sim::ModifierFlags;

// The real embedded engine, loaded once per test program.
inline std::shared_ptr<const Engine> sharedEngine() {
    // The function is inline, so all test files share this one static. A failed load is remembered
    // as a null pointer: the error text is reported once, and every later test stops at the check
    // in SetUp.
    static const std::shared_ptr<const Engine> engine = [] {
        auto loaded = Engine::load();
        if (auto* error = std::get_if<Engine::Error>(&loaded)) {
            ADD_FAILURE() << "engine: " << error->description();
            return std::shared_ptr<const Engine>();
        }
        return std::shared_ptr<const Engine>(std::get<std::shared_ptr<Engine>>(std::move(loaded)));
    }();
    return engine;
}

// A simulated desktop with three applications (a notes editor in front, a
// terminal and this program's own window), in-memory settings and log, and a
// monitor wired as the application wires it: told of every activation, its
// pulse run every 0.25 s while time passes.
class MonitorBed : public ::testing::Test {
public:
    static constexpr std::string_view kNotes = "com.example.notes";
    static constexpr std::string_view kTerminal = "com.example.terminal";

    void SetUp() override {
        // A fatal failure here skips the test body but still runs TearDown, which copes with a
        // monitor that was never made.
        ASSERT_TRUE(sharedEngine());
        app::DiagnosticLog::reset();
        app::DiagnosticLog::configure({files, "/sim-tmp", [] { return std::string("00:00:00.000"); }});
        // The address is kept while more applications are added, so addApplication must return
        // references that stay valid.
        notes = &desktop.workspace().addApplication(std::string(kNotes), "Notes");
        terminal = &desktop.workspace().addApplication(std::string(kTerminal), "Terminal");
        own = &desktop.workspace().addApplication(std::string("app.tolva.mac"), "Tolva");
        // The notes come to the front, and the queue is drained, before the monitor exists, so it
        // starts with them already active.
        desktop.workspace().activate(*notes);
        desktop.settle();
        // The tests read the typed text in the log lines and notes.
        settings.setBool(app::SettingsStore::kLogTypedTextKey, true);
        monitor =
            std::make_unique<app::EventMonitor>(app::engineConverter(sharedEngine()), settings, desktop.monitorRoles());
        monitor->ensureRunning();
        schedulePulse();
    }

    void TearDown() override {
        // The monitor goes first, while the log it writes to is still configured.
        monitor.reset();
        app::DiagnosticLog::reset();
    }

    void schedulePulse() {
        // The lambda holds a raw this, so it checks the token before touching the fixture. The
        // token outlives a monitor.reset() made by a test; such a test must not let the next 0.25
        // s pass.
        desktop.mainQueue().asyncAfter(0.25, [this, alive = std::weak_ptr<int>(pulseToken)] {
            if (alive.expired()) return;
            monitor->pulse();
            schedulePulse();
        });
    }

    // typeText gives a false value on success. The assertion returns from this helper only, so the
    // test itself runs on after a failure.
    void type(std::string_view text) { ASSERT_FALSE(desktop.typeText(text)) << "not on the US layout"; }
    void press(std::uint16_t code, sim::EventFlags modifiers = 0) { desktop.press(code, modifiers); }
    void space() { press(KeyCode::space); }

    std::string field(const sim::SimApplication* application = nullptr) const {
        return (application ? application : notes)->field().text();
    }
    // Counting lines with log().size() works only while a test logs fewer than the 40 requested
    // here.
    std::vector<std::string> log() const { return app::DiagnosticLog::recentLines(40); }
    // An empty log gives an empty string, so a comparison fails normally instead of reading a
    // missing line.
    std::string lastLog() const {
        const auto lines = app::DiagnosticLog::recentLines(1);
        return lines.empty() ? std::string() : lines.back();
    }
    void setExcluded(const std::vector<std::string>& ids) {
        settings.setStringArray(app::SettingsStore::kExcludedBundleIDsKey, ids);
    }
    // The desktop's input methods: a plain US layout (current) and a Zhuyin method.
    void addInputMethods() {
        desktop.inputMethods().addMethod(
            {"keyboard-us", "English (US)", {"en"}, platform::InputMethodKind::plainLayout});
        desktop.inputMethods().addMethod({"chewing", "Chewing", {"zh_TW"}, platform::InputMethodKind::inputMethod});
        desktop.inputMethods().setCurrent("keyboard-us");
    }
    // Sets the kind of the current source directly, so it also works in tests that never call
    // addInputMethods.
    void setInputMethod(bool on) {
        desktop.inputSource().setKind(on ? sim::InputSourceKind::inputMethod : sim::InputSourceKind::keyboardLayout);
    }

    // Order matters: members are destroyed in reverse, so the monitor goes before the settings and
    // the desktop it was built from, and settings needs preferences to exist first.
    sim::SimDesktop desktop;
    sim::MemoryPreferencesStore preferences;
    app::SettingsStore settings{preferences};
    std::shared_ptr<sim::MemoryPrivateFiles> files = std::make_shared<sim::MemoryPrivateFiles>();
    sim::SimApplication* notes = nullptr;
    sim::SimApplication* terminal = nullptr;
    sim::SimApplication* own = nullptr;
    std::unique_ptr<app::EventMonitor> monitor;
    // Declared last, so it expires first when the fixture is destroyed and turns a pulse still
    // queued into a no-op.
    std::shared_ptr<int> pulseToken = std::make_shared<int>(0);
};

}  // namespace tolva::test
