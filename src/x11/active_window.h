#pragma once

#include <cstdint>
#include <optional>
#include <string>

using Display = struct _XDisplay;
union _XEvent;

namespace tolva::x11 {

// The application of a window as the desktop names it.
struct WindowApplication {
    unsigned long window = 0;
    std::string identifier;  // the class part of WM_CLASS ("XTerm"); empty when unset
    std::string name;        // the instance part of WM_CLASS, else the window title
    std::int32_t pid = 0;    // _NET_WM_PID; 0 when unknown
    bool operator==(const WindowApplication&) const = default;
};

// Follows the window manager's _NET_ACTIVE_WINDOW on the root window (an EWMH window manager keeps
// it) and describes the active window's application.
//
// A change is told by the application, not by the window number alone: the X server hands a closed
// client's numbers to the next client, so a new window often has the number of one that just went
// away (a window manager may even leave the dead number in the property until then).
class ActiveWindow {
public:
    explicit ActiveWindow(Display* display);

    // Takes a property change on the root window; true when the active window or its application
    // changed since the last change.
    bool handleEvent(const _XEvent& event);
    // The active window's application, read now; nothing without an active window or when that
    // window is already gone.
    std::optional<WindowApplication> current() const;
    // What the last change (or the construction) found.
    const std::optional<WindowApplication>& last() const { return last_; }

private:
    Display* display_;
    unsigned long activeAtom_;
    std::optional<WindowApplication> last_;
};

// The application of one window: WM_CLASS, _NET_WM_NAME (or WM_NAME) and _NET_WM_PID, looked up
// on the window itself or, for a frame without them, on its first child that has WM_CLASS.
// Nothing when the window no longer exists.
std::optional<WindowApplication> describeWindow(Display* display, unsigned long window);

// Whether a window manager publishes the active window at all.
bool publishesActiveWindow(Display* display);

}  // namespace tolva::x11
