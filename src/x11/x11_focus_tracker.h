#pragma once

#include <optional>

#include "platform/focus_tracker.h"
#include "util/observers.h"
#include "x11/active_window.h"

union _XEvent;

namespace tolva::x11 {

// The focused application from the window manager's _NET_ACTIVE_WINDOW, kept in a cache that
// changes only when the property does: identifier = the class part of WM_CLASS ("XTerm"), name =
// its instance part or the window title.
class X11FocusTracker final : public platform::FocusTracker {
public:
    explicit X11FocusTracker(Display* display);

    std::optional<platform::FocusedApplication> focusedApplication() const override { return current_; }
    [[nodiscard]] util::Subscription observeFocus(Observer observer) override {
        return observers_.add(std::move(observer));
    }

    // The active top-level window; 0 when none.
    unsigned long window() const { return window_; }

    // Takes one event; false when it is not a change of the active window.
    bool handleEvent(const _XEvent& event);

    static std::optional<platform::FocusedApplication> applicationOf(const std::optional<WindowApplication>& window);

private:
    ActiveWindow active_;
    std::optional<platform::FocusedApplication> current_;
    unsigned long window_ = 0;
    util::ObserverList<const std::optional<platform::FocusedApplication>&> observers_;
};

}  // namespace tolva::x11
