#pragma once

#include "platform/input_method_control.h"
#include "util/observers.h"
#include "x11/keyboard_state.h"

namespace tolva::x11 {

// The keyboard layouts of the XKB groups, when no input-method framework runs. No layout composes
// text (a layout tagged Chinese is still a plain layout), so the current source is always a plain
// layout; select() locks the group of the named layout.
class XkbGroupInputMethods final : public platform::InputMethodControl {
public:
    XkbGroupInputMethods(Display* display, KeyboardState& keyboard) : display_(display), keyboard_(keyboard) {}

    platform::InputMethodKind currentKind() const override { return platform::InputMethodKind::plainLayout; }
    std::string currentIdentifier() const override;
    std::vector<platform::InputMethod> enabledMethods() const override;
    bool select(std::string_view identifier) override;
    void refresh() override {}
    [[nodiscard]] util::Subscription observeChanges(std::function<void()> observer) override {
        return observers_.add(std::move(observer));
    }

private:
    Display* display_;
    KeyboardState& keyboard_;
    util::ObserverList<> observers_;
};

}  // namespace tolva::x11
