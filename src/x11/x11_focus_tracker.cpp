#include "x11/x11_focus_tracker.h"

#include <X11/Xlib.h>

namespace tolva::x11 {

X11FocusTracker::X11FocusTracker(Display* display) : active_(display) {
    const auto window = active_.current();
    current_ = applicationOf(window);
    window_ = window ? window->window : 0;
}

std::optional<platform::FocusedApplication> X11FocusTracker::applicationOf(
    const std::optional<WindowApplication>& window) {
    if (!window) return std::nullopt;
    platform::FocusedApplication application;
    application.identifier = window->identifier;
    application.name = window->name.empty() ? window->identifier : window->name;
    application.processId = window->pid;
    return application;
}

bool X11FocusTracker::handleEvent(const XEvent& event) {
    if (event.type != PropertyNotify) return false;
    if (!active_.handleEvent(event)) return true;
    const auto window = active_.current();
    current_ = applicationOf(window);
    window_ = window ? window->window : 0;
    observers_.notify(current_);
    return true;
}

}  // namespace tolva::x11
