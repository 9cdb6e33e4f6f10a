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
    // Only "nobody holds it" is kept: a prompt that has just let go must not cost the keys typed
    // right after it, so while the keyboard is held every question probes again.
    const double now = clock_();
    if (probedAt_ && !lastAnswer_ && now - *probedAt_ < cacheSeconds_) {
        if (loop_ != nullptr && !refreshPosted_ && now - *probedAt_ >= cacheSeconds_ / 2) {
            refreshPosted_ = true;
            loop_->post([self = std::weak_ptr<KeyboardGrabProbe*>(self_)] {
                if (auto probe = self.lock()) (*probe)->probeNow();
            });
        }
        return false;
    }
    return probeNow();
}

bool KeyboardGrabProbe::probeNow() {
    // The window is never mapped, so no grab is ever taken: the answer is AlreadyGrabbed (or
    // GrabFrozen) when another client holds the keyboard, GrabNotViewable otherwise, also while
    // one of our own passive grabs is active (a space being decided on).
    const int status = XGrabKeyboard(display_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) XUngrabKeyboard(display_, CurrentTime);
    XFlush(display_);
    lastAnswer_ = status == AlreadyGrabbed || status == GrabFrozen;
    probedAt_ = clock_();
    refreshPosted_ = false;
    return lastAnswer_;
}

}  // namespace tolva::x11
