#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

using Display = struct _XDisplay;
union _XEvent;

namespace tolva::x11 {

// One key or button event as the server's raw input stream reports it: before any grab or focus
// decides where it goes, for every client.
struct RawInput {
    enum class Kind { keyPress, keyRelease, buttonPress };
    Kind kind = Kind::keyPress;
    std::uint32_t detail = 0;  // the keycode, or the button number
    int sourceDevice = 0;      // the slave device that produced it
    bool fromXTest = false;    // produced by an XTEST device: synthesized by some client
    unsigned long time = 0;    // server time, milliseconds
};

// Watches every key press, key release and button press of all master devices through XInput 2
// raw events selected on the root window.
class RawInputEvents {
public:
    // Nothing when the server lacks XInput 2.2.
    static std::unique_ptr<RawInputEvents> select(Display* display);
    ~RawInputEvents();
    RawInputEvents(const RawInputEvents&) = delete;
    RawInputEvents& operator=(const RawInputEvents&) = delete;

    // The raw input an event carries; nothing for any other event. Reads the event's data.
    std::optional<RawInput> read(_XEvent& event);

private:
    RawInputEvents(Display* display, int opcode);
    void findXTestDevices();

    Display* display_;
    int opcode_;
    std::set<int> xtestDevices_;
};

}  // namespace tolva::x11
