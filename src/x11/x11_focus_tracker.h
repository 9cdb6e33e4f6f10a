#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/focus_tracker.h"
#include "util/observers.h"
#include "x11/active_window.h"

union _XEvent;

namespace tolva::x11 {

// The focused application from the window manager's _NET_ACTIVE_WINDOW, kept in a cache that
// changes only when the property does: identifier = the class part of WM_CLASS ("XTerm"), name =
// its instance part or the window title. It remembers the last active window of each recent
// application, so that one can be brought back to the front (an EWMH activation request).
class X11FocusTracker final : public platform::FocusTracker {
public:
    explicit X11FocusTracker(Display* display);

    std::optional<platform::FocusedApplication> focusedApplication() const override { return current_; }
    [[nodiscard]] util::Subscription observeFocus(Observer observer) override {
        return observers_.add(std::move(observer));
    }
    // Sends the window manager a _NET_ACTIVE_WINDOW request for the application's last active
    // window, as a pager does for the user (source indication 2: not subject to focus-stealing
    // prevention).
    bool activate(const platform::FocusedApplication& application) override;

    // The active top-level window; 0 when none.
    unsigned long window() const { return window_; }

    // Takes one event; false when it is not a change of the active window.
    bool handleEvent(const _XEvent& event);

    static std::optional<platform::FocusedApplication> applicationOf(const std::optional<WindowApplication>& window);

private:
    struct SeenWindow {
        platform::FocusedApplication application;
        unsigned long window = 0;
    };
    // How many applications' last windows are kept (the most recently active ones).
    static constexpr std::size_t kRememberedApplications = 32;

    void follow(const std::optional<WindowApplication>& window);

    Display* display_;
    unsigned long activeAtom_;
    ActiveWindow active_;
    std::optional<platform::FocusedApplication> current_;
    unsigned long window_ = 0;
    std::vector<SeenWindow> seen_;  // the most recent last
    util::ObserverList<const std::optional<platform::FocusedApplication>&> observers_;
};

}  // namespace tolva::x11
