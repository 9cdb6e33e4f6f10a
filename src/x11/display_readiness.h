#pragma once

#include <string>
#include <vector>

using Display = struct _XDisplay;

namespace tolva::x11 {

// What can keep the keyboard monitor from working on a display.
enum class ReadinessProblem {
    noDisplay,       // no X display could be opened (no $DISPLAY, or a Wayland session without Xwayland)
    noXTest,         // the XTEST extension is missing: nothing can be typed
    noXInput22,      // XInput older than 2.2: keys cannot be watched
    noXkb,           // no XKB: keys cannot be translated
    xwayland,        // an Xwayland server: only X11 windows' keys can be watched
    noWindowManager, // no EWMH window manager: the focused application is unknown
};

struct ReadinessFinding {
    ReadinessProblem problem;
    bool blocking;        // the monitor cannot run at all
    std::string message;  // one sentence for the user
};

// Each missing piece of `display` (null: it could not be opened; `name` is then the name tried),
// blocking ones first. Empty when everything is there.
std::vector<ReadinessFinding> checkReadiness(Display* display, const std::string& name);

// The findings as lines for the user: "tolva: " and each message.
std::string describeFindings(const std::vector<ReadinessFinding>& findings);
bool anyBlocking(const std::vector<ReadinessFinding>& findings);

}  // namespace tolva::x11
