#pragma once

#include <cstdint>
#include <optional>

using Display = struct _XDisplay;
union _XEvent;

namespace tolva::x11 {

// Finds out when a client has handled every event sent to it so far, through the EWMH ping
// (_NET_WM_PING): the client answers the ping after the events queued before it. Clients that do
// not list _NET_WM_PING in WM_PROTOCOLS (xterm) cannot be asked.
class ClientPing {
public:
    explicit ClientPing(Display* display);

    // Pings the client of the top-level window; false when it does not take pings.
    bool send(unsigned long window);
    // Takes one event; true when it is the answer to the last ping.
    bool handleEvent(const _XEvent& event);
    bool waiting() const { return waiting_.has_value(); }
    // Whether the client of the top-level window lists _NET_WM_PING in WM_PROTOCOLS.
    bool supportsPing(unsigned long window) const;
    void forget() { waiting_.reset(); }

private:
    Display* display_;
    unsigned long protocols_;
    unsigned long ping_;
    long nextToken_ = 1;
    std::optional<long> waiting_;
};

}  // namespace tolva::x11
