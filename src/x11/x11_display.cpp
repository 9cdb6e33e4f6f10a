/*
 * Owns one Xlib connection and wraps single Xlib calls on it; open() creates an object only for a
 * connection that succeeded, so the methods need no null check.
 */
#include "x11/x11_display.h"

#include <X11/Xlib.h>

namespace tolva::x11 {

std::unique_ptr<X11Display> X11Display::open(const std::string& name) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (display == nullptr) return nullptr;
    return std::unique_ptr<X11Display>(new X11Display(display));
}

X11Display::~X11Display() { XCloseDisplay(display_); }

unsigned long X11Display::root() const { return XDefaultRootWindow(display_); }

int X11Display::fileDescriptor() const { return XConnectionNumber(display_); }

// The returned string is a copy, so it outlives the connection that owns Xlib's own.
std::string X11Display::name() const { return XDisplayString(display_); }

void X11Display::sync() const { XSync(display_, False); }

void X11Display::flush() const { XFlush(display_); }

unsigned long X11Display::atom(const char* name) const { return XInternAtom(display_, name, False); }

}  // namespace tolva::x11
