#pragma once

#include <vector>

using Display = struct _XDisplay;

namespace tolva::x11 {

// One protocol error the server reported.
struct X11Error {
    unsigned char errorCode = 0;    // BadAccess, BadWindow, ...
    unsigned char requestCode = 0;  // the major opcode of the failed request
    unsigned long resource = 0;
    unsigned long serial = 0;  // of the failed request
};

// Collects the protocol errors of the requests made on `display` while it lives, instead of
// Xlib's default of printing them and ending the process. Main thread only; traps nest.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has handled every request so far and returns the errors caught.
    const std::vector<X11Error>& errors();
    bool failed() { return !errors().empty(); }

private:
    Display* display_;
    X11ErrorTrap* outer_;
    std::vector<X11Error> errors_;
    friend int trapErrors(Display*, void*);
};

// Makes errors that no trap catches harmless: they are dropped instead of ending the process
// (a window that vanished between two requests is normal on a desktop). Idempotent.
void installQuietErrorHandler();

}  // namespace tolva::x11
