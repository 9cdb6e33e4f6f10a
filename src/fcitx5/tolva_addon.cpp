#include "fcitx5/tolva_addon.h"

#include <fcitx-utils/log.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addonmanager.h>
#include <fcitx/event.h>
#include <fcitx/inputcontext.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "app/diagnostics/diagnostic_log.h"
#include "app/model/settings_store.h"
#include "app/monitor/converter.h"
#include "app/monitor/event_monitor.h"
#include "facade/engine.h"
#include "fcitx5/fcitx5_input_methods.h"
#include "fcitx5/fcitx5_main_loop.h"
#include "fcitx5/field_text_output.h"
#include "fcitx5/focused_field.h"
#include "fcitx5/framework_readiness.h"
#include "fcitx5/handled_field_publisher.h"
#include "fcitx5/input_context_keys.h"
#include "fcitx5/output_mechanism.h"
#include "fcitx5/password_field_probe.h"
#include "linux/handled_field_file.h"
#include "linux/json_preferences_store.h"
#include "linux/private_files.h"
#include "linux/system_clocks.h"

namespace tolva::fcitx5 {
namespace {

FCITX_DEFINE_LOG_CATEGORY(tolvaLog, "tolva");
#define TOLVA_ERROR() FCITX_LOGC(::tolva::fcitx5::tolvaLog, Error)
#define TOLVA_INFO() FCITX_LOGC(::tolva::fcitx5::tolvaLog, Info)

constexpr double kPulseSeconds = 0.25;

// The folder of the event log: the temporary folder of the session (TMPDIR), else /tmp.
std::string logFolder() {
    const char* folder = std::getenv("TMPDIR");
    if (folder && folder[0] == '/') return folder;
    return std::string(app::DiagnosticLog::kDefaultFolder);
}

std::optional<linux_host::HandledFieldFile> handledFieldFile(std::shared_ptr<platform::PrivateFiles> files) {
    auto path = linux_host::HandledFieldFile::defaultPath();
    if (!path) return std::nullopt;
    return linux_host::HandledFieldFile(std::move(*path), std::move(files));
}

}  // namespace

struct TolvaAddon::State {
    explicit State(fcitx::Instance& fcitx)
        : instance(fcitx),
          loop(fcitx.eventLoop()),
          inputMethods(fcitx, field),
          keys(field, inputMethods),
          text(field, keys, loop),
          secureInput(field),
          files(std::make_shared<linux_host::PosixPrivateFiles>()),
          publisher(handledFieldFile(files), static_cast<long>(::getpid())) {}

    platform::MonitorRoles roles() { return {loop, clock, keys, text, field, inputMethods, secureInput, readiness}; }

    fcitx::Instance& instance;
    Fcitx5MainLoop loop;
    linux_host::MonotonicUptimeClock clock;  // the clock of fcitx5's timers too
    FocusedField field;
    Fcitx5InputMethods inputMethods;
    InputContextKeys keys;
    FieldTextOutput text;
    PasswordFieldProbe secureInput;
    FrameworkReadiness readiness;
    std::shared_ptr<linux_host::PosixPrivateFiles> files;
    HandledFieldPublisher publisher;
    std::unique_ptr<linux_host::JsonPreferencesStore> preferences;
    std::unique_ptr<app::SettingsStore> settings;
    std::unique_ptr<app::EventMonitor> monitor;
    std::unique_ptr<platform::Timer> pulse;
    std::vector<std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>>> watchers;
};

TolvaAddon::TolvaAddon(fcitx::Instance* instance) : state_(std::make_unique<State>(*instance)) {
    State& s = *state_;
    auto loaded = Engine::load();
    if (auto* error = std::get_if<Engine::Error>(&loaded)) {
        TOLVA_ERROR() << "cannot load the engine: " << error->description();
        return;
    }
    const auto settingsPath = linux_host::JsonPreferencesStore::defaultPath();
    if (!settingsPath) {
        TOLVA_ERROR() << "no home folder: the settings file cannot be found; the module stays idle";
        return;
    }
    s.preferences = std::make_unique<linux_host::JsonPreferencesStore>(*settingsPath);
    s.settings = std::make_unique<app::SettingsStore>(*s.preferences);
    app::DiagnosticLog::configure({s.files, logFolder(), {}});
    // A refused event log (another user's file, a link in its place) goes to fcitx5's own log.
    app::DiagnosticLog::tellRefusal([](const std::string& message) { TOLVA_ERROR() << message; });
    s.monitor = std::make_unique<app::EventMonitor>(
        app::engineConverter(std::get<std::shared_ptr<Engine>>(std::move(loaded))), *s.settings, s.roles());

    const auto watch = [&](fcitx::EventType type, fcitx::EventWatcherPhase phase, auto handler) {
        s.watchers.push_back(instance->watchEvent(
            type, phase, [handler](fcitx::Event& event) { handler(static_cast<fcitx::InputContextEvent&>(event)); }));
    };
    watch(fcitx::EventType::InputContextKeyEvent, fcitx::EventWatcherPhase::PreInputMethod,
          [&s](fcitx::InputContextEvent& event) { s.keys.handle(static_cast<fcitx::KeyEvent&>(event)); });
    watch(fcitx::EventType::InputContextFocusIn, fcitx::EventWatcherPhase::Default,
          [&s](fcitx::InputContextEvent& event) {
              s.field.focusIn(*event.inputContext());
              s.publisher.publish(s.field);
              s.inputMethods.noteChange();
          });
    const auto focusOut = [&s](fcitx::InputContextEvent& event) {
        s.field.focusOut(*event.inputContext());
        s.publisher.publish(s.field);
    };
    watch(fcitx::EventType::InputContextFocusOut, fcitx::EventWatcherPhase::Default, focusOut);
    watch(fcitx::EventType::InputContextDestroyed, fcitx::EventWatcherPhase::Default, focusOut);
    watch(fcitx::EventType::InputContextReset, fcitx::EventWatcherPhase::Default,
          [&s](fcitx::InputContextEvent& event) { s.keys.handleReset(*event.inputContext()); });
    watch(fcitx::EventType::InputContextSwitchInputMethod, fcitx::EventWatcherPhase::Default,
          [&s](fcitx::InputContextEvent&) { s.inputMethods.noteChange(); });

    // A field that cannot be edited is not watched; a space or Return there logs why nothing converts.
    s.keys.setUnwatchedNotice([](const platform::KeyEvent& key, fcitx::InputContext& inputContext) {
        const auto application = FocusedField::applicationOf(&inputContext);
        app::DiagnosticLog::record(
            key.key == platform::KeyId::space ? "space" : "return", "", kNoMechanismReason,
            application ? std::optional<std::string_view>(application->identifier) : std::nullopt);
    });
    s.monitor->ensureRunning();
    s.pulse = s.loop.every(kPulseSeconds, [&s] { s.monitor->pulse(); });
    TOLVA_INFO() << "watching the fields of fcitx5's clients; event log " << app::DiagnosticLog::eventsPath();
}

TolvaAddon::~TolvaAddon() {
    if (!state_) return;
    state_->watchers.clear();
    state_->pulse.reset();
    state_->monitor.reset();
}

namespace {

class TolvaAddonFactory final : public fcitx::AddonFactory {
public:
    fcitx::AddonInstance* create(fcitx::AddonManager* manager) override { return new TolvaAddon(manager->instance()); }
};

}  // namespace
}  // namespace tolva::fcitx5

FCITX_ADDON_FACTORY(tolva::fcitx5::TolvaAddonFactory)
