#pragma once

#include <memory>
#include <optional>
#include <string>

using Display = struct _XDisplay;

namespace tolva::x11 {

// One connection to an X server. Closing it (the destructor) releases every grab and every
// resource the server keeps for it.
class X11Display {
public:
    // Opens the display `name`, or $DISPLAY when it is empty; nothing when it cannot be opened.
    static std::unique_ptr<X11Display> open(const std::string& name = {});
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    Display* get() const { return display_; }
    unsigned long root() const;
    // The connection's file descriptor: readable when events wait.
    int fileDescriptor() const;
    // The display's name as Xlib resolved it (":1").
    std::string name() const;
    // Sends what is buffered and waits until the server has handled it.
    void sync() const;
    void flush() const;

    // An atom by name, created when it does not exist yet.
    unsigned long atom(const char* name) const;

private:
    explicit X11Display(Display* display) : display_(display) {}
    Display* display_;
};

}  // namespace tolva::x11
