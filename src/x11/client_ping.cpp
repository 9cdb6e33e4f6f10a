/*
 * Sends one ping at a time and matches its answer by token. The constructor selects the root
 * window events that carry answers; send drops any earlier token, checks that the client takes
 * pings and stores the new token in waiting_; handleEvent clears it when that token comes back.
 */
#include "x11/client_ping.h"

#include <X11/Xlib.h>

#include "x11/x11_error_trap.h"

namespace tolva::x11 {

ClientPing::ClientPing(Display* display)
    : display_(display),
      protocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
      ping_(XInternAtom(display, "_NET_WM_PING", False)) {
    // The answer is sent to the root window for substructure listeners.
    const Window root = XDefaultRootWindow(display_);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, root, &attributes);
    XSelectInput(display_, root, attributes.your_event_mask | SubstructureNotifyMask);
}

bool ClientPing::supportsPing(unsigned long window) const {
    Atom* protocols = nullptr;
    int count = 0;
    X11ErrorTrap trap(display_);
    if (XGetWMProtocols(display_, window, &protocols, &count) == 0) return false;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) found = protocols[i] == ping_;
    XFree(protocols);
    return found;
}

bool ClientPing::send(unsigned long window) {
    // Cleared first, so a late answer to an earlier ping is no longer accepted, even when this
    // ping cannot be sent.
    waiting_.reset();
    if (window == 0 || !supportsPing(window)) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping_);
    event.xclient.data.l[1] = nextToken_;  // echoed back; stands in for the time stamp
    event.xclient.data.l[2] = static_cast<long>(window);
    X11ErrorTrap trap(display_);
    XSendEvent(display_, window, False, NoEventMask, &event);
    if (trap.failed()) return false;
    // The token advances only after a send without an error, so each recorded ping has its own
    // number.
    waiting_ = nextToken_++;
    return true;
}

bool ClientPing::handleEvent(const XEvent& event) {
    if (event.type != ClientMessage || event.xclient.message_type != protocols_) return false;
    if (static_cast<unsigned long>(event.xclient.data.l[0]) != ping_) return false;
    // The client returns the message with its window field set to the root window, which tells an
    // answer from the ping itself.
    if (event.xclient.window != XDefaultRootWindow(display_)) return false;
    if (!waiting_ || event.xclient.data.l[1] != *waiting_) return false;
    waiting_.reset();
    return true;
}

}  // namespace tolva::x11
