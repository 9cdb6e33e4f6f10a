#include "x11/keyboard_grab_probe.h"

#include <X11/Xlib.h>

namespace tolva::x11 {

KeyboardGrabProbe::KeyboardGrabProbe(Display* display, Clock clock, double cacheSeconds)
    : display_(display), clock_(std::move(clock)), cacheSeconds_(cacheSeconds) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    window_ = XCreateWindow(display_, XDefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, InputOnly, nullptr,
                            CWOverrideRedirect, &attributes);
}

KeyboardGrabProbe::~KeyboardGrabProbe() {
    if (window_ != 0) XDestroyWindow(display_, window_);
    XFlush(display_);
}

bool KeyboardGrabProbe::keyboardGrabbedElsewhere() {
    const double now = clock_();
    if (probedAt_ && now - *probedAt_ < cacheSeconds_) return lastAnswer_;
    return probeNow();
}

bool KeyboardGrabProbe::probeNow() {
    // Our own passive grab may be active (a frozen space): that is not someone else's grab, and
    // XGrabKeyboard would simply succeed for us then.
    const int status = XGrabKeyboard(display_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) XUngrabKeyboard(display_, CurrentTime);
    XFlush(display_);
    lastAnswer_ = status == AlreadyGrabbed || status == GrabFrozen;
    probedAt_ = clock_();
    return lastAnswer_;
}

}  // namespace tolva::x11
