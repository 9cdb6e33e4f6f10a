#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/model/settings_store.h"
#include "facade/engine.h"
#include "facade/input_session.h"
#include "platform/desktop_roles.h"

namespace tolva::fcitx5 {

// Stands in for the application's keyboard monitor until it runs over the desktop roles: turns the
// key source's presses into session inputs with the same keys and outcomes (double space, Return,
// Ctrl+Alt+C, Ctrl+Alt+Z and Ctrl+Z right after a conversion, boundaries, the idle pause), logs each
// decision to the event log, and applies replacements through the text output.
class InterimMonitor final : public platform::KeyListener {
public:
    InterimMonitor(std::shared_ptr<const Engine> engine, app::SettingsStore& settings, platform::MonitorRoles roles);
    ~InterimMonitor();
    InterimMonitor(const InterimMonitor&) = delete;
    InterimMonitor& operator=(const InterimMonitor&) = delete;

    bool ensureRunning() { return roles_.keys.isRunning() || roles_.keys.start(*this); }
    void stop() { roles_.keys.stop(); }
    void pulse();

    platform::KeyVerdict keyPressed(const platform::KeyEvent& event) override;
    void caretMayHaveMoved() override;

private:
    ConvertSettings currentSettings();
    InputResult feed(const Input& input, const ConvertSettings& settings);
    void log(std::string_view kind, std::string_view buf, std::string_view outcome);
    void apply(const InputResult& result, std::optional<platform::KeyEvent> thenKey = std::nullopt,
               bool switchAfter = true);
    void undo(const ConvertSettings& settings);
    void switchToChinese();

    platform::KeyVerdict spaceStep(const ConvertSettings& settings, bool raw);
    platform::KeyVerdict returnStep(const platform::KeyEvent& event, const ConvertSettings& settings, bool raw);

    std::shared_ptr<const Engine> engine_;
    app::SettingsStore& settings_;
    platform::MonitorRoles roles_;
    InputSession session_;
    util::Subscription focusSubscription_;
    double lastTypedAt_ = 0;
    std::string lastPauseSkipBuf_;
};

}  // namespace tolva::fcitx5
