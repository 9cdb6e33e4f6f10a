#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop_roles.h"

namespace tolva::x11 {

// The keyboard monitor's roles on an X11 display, all over one connection: keys (XInput 2 raw
// events, XKB, passive grabs), typing (XTest with Unicode keycodes), the focused application (EWMH),
// the secure-input stand-in (keyboard-grab probe), input methods (fcitx5 or IBus over D-Bus, else
// the XKB groups) and readiness. In fields the fcitx5 module watches, its keys stand down
// (Fcitx5FieldHandoff), so that nothing is converted twice.
//
// It runs on a platform::MainLoop: it watches the connection's file descriptor and uses the loop's
// timers, so the same object serves a plain poll loop (`tolva run`) and Qt's event loop (tolva-app
// gives its QtMainLoop). Everything happens on the loop's thread.
//
// At opening it unbinds keycodes that a crashed earlier run left bound and arranges for its own to
// be unbound on a crash; closing (the destructor) releases every grab and unbinds every keycode.
class X11Desktop {
public:
    // Opens `display` (empty: $DISPLAY). Nothing when it cannot be opened or a blocking piece is
    // missing; `readiness` (when given) then says why, and otherwise lists what is limited.
    static std::unique_ptr<X11Desktop> open(platform::MainLoop& loop, platform::UptimeClock& clock,
                                            const std::string& display, platform::Readiness* readiness = nullptr);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // The roles, valid while the desktop lives.
    platform::MonitorRoles roles();
    platform::KeySource& keys();
    platform::TextOutput& text();
    platform::FocusTracker& focus();
    platform::InputMethodControl& inputMethods();
    platform::SecureInputProbe& secureInput();
    platform::ReadinessCheck& readiness();

    // The display's name as resolved (":0").
    std::string displayName() const;
    // The connection's file descriptor (already watched on the loop).
    int fileDescriptor() const;
    // Handles every event waiting on the connection; the loop's watch calls it.
    void processEvents();
    // Which input-method framework answers ("fcitx5", "ibus"), or "xkb".
    std::string inputMethodFramework() const;

private:
    struct Parts;
    X11Desktop(platform::MainLoop& loop, platform::UptimeClock& clock);
    std::unique_ptr<Parts> parts_;
};

}  // namespace tolva::x11
