#pragma once

#include <memory>
#include <string>
#include <vector>

#include "linux/dbus_connection.h"
#include "linux/input_method_framework.h"
#include "platform/input_method_control.h"
#include "platform/uptime_clock.h"
#include "util/observers.h"

namespace tolva::linux_host {

// The input methods of fcitx5 (session bus) or else IBus (its own bus for the display), with a
// fallback (the XKB groups) while neither runs. Neither framework announces a change of the current
// method that a client can rely on, so the answer is read again on refresh() (the monitor calls it
// on focus changes and before decisions); a framework that starts or stops later is found on the
// next refresh, looked for at most every `kRediscoverSeconds`.
class DbusInputMethodControl final : public platform::InputMethodControl {
public:
    static constexpr double kRediscoverSeconds = 2.0;

    // `display` selects IBus's bus; `fallback` and `clock` must outlive the control.
    DbusInputMethodControl(std::string display, platform::InputMethodControl& fallback,
                           const platform::UptimeClock& clock);
    ~DbusInputMethodControl() override;

    platform::InputMethodKind currentKind() const override;
    std::string currentIdentifier() const override;
    std::vector<platform::InputMethod> enabledMethods() const override;
    bool select(std::string_view identifier) override;
    void refresh() override;
    [[nodiscard]] util::Subscription observeChanges(std::function<void()> observer) override {
        return observers_.add(std::move(observer));
    }

    // The framework in use ("fcitx5", "ibus"), or nothing while the fallback answers.
    const char* frameworkName() const { return framework_ ? framework_->name() : nullptr; }

private:
    void discover();
    void readCurrent();

    std::string display_;
    platform::InputMethodControl& fallback_;
    const platform::UptimeClock& clock_;
    std::unique_ptr<DbusConnection> sessionBus_;
    std::unique_ptr<InputMethodFramework> framework_;
    double lastDiscovery_ = -1e9;
    std::string current_;
    bool answered_ = false;
    util::ObserverList<> observers_;
};

}  // namespace tolva::linux_host
