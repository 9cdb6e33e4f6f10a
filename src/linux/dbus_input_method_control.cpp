/*
 * Answers which input method is active by asking a D-Bus framework and caching its reply, and
 * passes questions to the fallback while it holds no framework. discover picks the framework,
 * fcitx5 before IBus. readCurrent renews the cached identifier, drops a framework that stops
 * answering, and notifies observers. currentKind and currentIdentifier work from that cache, so
 * they are only as fresh as the last refresh or select.
 */
#include "linux/dbus_input_method_control.h"

#include "linux/fcitx5_framework.h"
#include "linux/ibus_framework.h"

namespace tolva::linux_host {

using platform::InputMethodKind;

DbusInputMethodControl::DbusInputMethodControl(std::string display, platform::InputMethodControl& fallback,
                                               const platform::UptimeClock& clock)
    : display_(std::move(display)), fallback_(fallback), clock_(clock) {
    discover();
    readCurrent();
}

DbusInputMethodControl::~DbusInputMethodControl() = default;

void DbusInputMethodControl::discover() {
    // Stamped before the search, so a search that finds nothing also starts the waiting period.
    lastDiscovery_ = clock_.systemUptime();
    framework_.reset();
    if (!sessionBus_) sessionBus_ = DbusConnection::session();
    if (sessionBus_) {
        if (auto fcitx5 = Fcitx5Framework::connect(*sessionBus_)) {
            framework_ = std::move(fcitx5);
            return;
        }
    }
    if (auto ibus = IbusFramework::connect(display_)) framework_ = std::move(ibus);
}

void DbusInputMethodControl::readCurrent() {
    const std::string before = current_;
    const bool answeredBefore = answered_;
    answered_ = false;
    current_.clear();
    if (framework_) {
        if (auto current = framework_->current()) {
            answered_ = true;
            current_ = *current;
        } else {
            framework_.reset();  // it went away; the fallback answers until it is found again
        }
    }
    // Gaining or losing an answer counts as a change too, even when the identifier is empty both
    // times.
    if (before != current_ || answeredBefore != answered_) observers_.notify();
}

void DbusInputMethodControl::refresh() {
    // After a search at 10.0 s, a refresh at 11.5 s skips the search and one at 12.0 s repeats it.
    // While a framework is held, no search runs.
    if (!framework_ && clock_.systemUptime() - lastDiscovery_ >= kRediscoverSeconds) discover();
    readCurrent();
}

InputMethodKind DbusInputMethodControl::currentKind() const {
    if (!framework_) return fallback_.currentKind();
    if (!answered_ || current_.empty()) return InputMethodKind::unknown;
    return framework_->isPlainLayout(current_) ? InputMethodKind::plainLayout : InputMethodKind::inputMethod;
}

std::string DbusInputMethodControl::currentIdentifier() const {
    return framework_ ? current_ : fallback_.currentIdentifier();
}

std::vector<platform::InputMethod> DbusInputMethodControl::enabledMethods() const {
    if (!framework_) return fallback_.enabledMethods();
    std::vector<platform::InputMethod> methods;
    for (const FrameworkMethod& method : framework_->enabled())
        methods.push_back({method.identifier, method.name, method.languages,
                           method.plainLayout ? InputMethodKind::plainLayout : InputMethodKind::inputMethod});
    return methods;
}

bool DbusInputMethodControl::select(std::string_view identifier) {
    if (!framework_) return fallback_.select(identifier);
    const bool selected = framework_->select(std::string(identifier));
    // Read back at once, so the cache and the observers follow the switch without waiting for a
    // refresh.
    readCurrent();
    return selected;
}

}  // namespace tolva::linux_host
