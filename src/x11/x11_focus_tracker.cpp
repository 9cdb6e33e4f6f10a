/*
 * Follows the active window, tells observers which application has the focus and can ask for an
 * earlier application to be activated again. A property event goes through `active_`; when that
 * reports a change, follow() updates the current application and the list of seen windows before
 * the observers are notified. activate() works from that list alone, so it reaches only
 * applications that have had the focus while this object lived.
 */
#include "x11/x11_focus_tracker.h"

#include <X11/Xlib.h>

#include <algorithm>

#include "x11/x11_error_trap.h"

namespace tolva::x11 {
namespace {

// _NET_ACTIVE_WINDOW's source indication for a request made for the user by a pager-like tool.
constexpr long kSourcePager = 2;

}  // namespace

X11FocusTracker::X11FocusTracker(Display* display)
    : display_(display), activeAtom_(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)), active_(display) {
    // Takes in the window that is active already, for which no change event would come.
    follow(active_.last());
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

void X11FocusTracker::follow(const std::optional<WindowApplication>& window) {
    current_ = applicationOf(window);
    window_ = window ? window->window : 0;
    if (!window) return;
    // Removing the old entry first keeps one per identifier and process, with its latest window,
    // and orders the list by last focus: from A, B, C, a return to A gives B, C, A. The front is
    // therefore the one to drop when the list is full.
    std::erase_if(seen_, [&window](const SeenWindow& seen) {
        return seen.application.identifier == window->identifier && seen.application.processId == window->pid;
    });
    if (seen_.size() >= kRememberedApplications) seen_.erase(seen_.begin());
    seen_.push_back(SeenWindow{applicationOf(window).value_or(platform::FocusedApplication{}), window->window});
}

bool X11FocusTracker::handleEvent(const XEvent& event) {
    if (event.type != PropertyNotify) return false;
    if (!active_.handleEvent(event)) return true;
    follow(active_.last());
    observers_.notify(current_);
    return true;
}

bool X11FocusTracker::activate(const platform::FocusedApplication& application) {
    const auto found = std::find_if(seen_.begin(), seen_.end(), [&](const SeenWindow& seen) {
        return seen.application.identifier == application.identifier &&
               seen.application.processId == application.processId;
    });
    if (found == seen_.end()) return false;
    const Window window = found->window;
    bool exists = false;
    {
        // The window may have gone since it was seen; the trap then catches the error, and the
        // stale entry is erased below.
        X11ErrorTrap trap(display_);
        XWindowAttributes attributes{};
        exists = XGetWindowAttributes(display_, window, &attributes) != 0;
        exists = exists && !trap.failed();
    }
    if (!exists) {
        seen_.erase(found);
        return false;
    }
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = activeAtom_;
    request.xclient.format = 32;
    request.xclient.data.l[0] = kSourcePager;
    request.xclient.data.l[1] = CurrentTime;
    request.xclient.data.l[2] = static_cast<long>(window_);
    XSendEvent(display_, XDefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(display_);
    // True means that the request was sent, not that the window manager has granted it; a change
    // of focus shows up later through handleEvent().
    return true;
}

}  // namespace tolva::x11
