#include "x11/display_readiness.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <string_view>

#include "x11/active_window.h"

namespace tolva::x11 {
namespace {

bool hasXTest(Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display, &event, &error, &major, &minor) != 0;
}

bool hasXInput22(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return false;
    int major = 2, minor = 2;
    return XIQueryVersion(display, &major, &minor) == Success && (major > 2 || (major == 2 && minor >= 2));
}

bool hasXkb(Display* display) {
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    return XkbQueryExtension(display, &opcode, &event, &error, &major, &minor) != 0;
}

bool isXwayland(Display* display) {
    int event = 0, error = 0;
    if (!XRRQueryExtension(display, &event, &error)) return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, XDefaultRootWindow(display));
    if (resources == nullptr) return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (output == nullptr) continue;
        found = std::string_view(output->name, static_cast<std::size_t>(output->nameLen)).starts_with("XWAYLAND");
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

}  // namespace

std::vector<ReadinessFinding> checkReadiness(Display* display, const std::string& name) {
    std::vector<ReadinessFinding> findings;
    if (display == nullptr) {
        const std::string shown = name.empty() ? std::string("$DISPLAY is not set") : "\"" + name + "\"";
        findings.push_back({ReadinessProblem::noDisplay, true,
                            "cannot open the X display (" + shown +
                                "); Tolva needs an X11 session, or Xwayland in a Wayland session"});
        return findings;
    }
    if (!hasXTest(display))
        findings.push_back({ReadinessProblem::noXTest, true,
                            "the X server lacks the XTEST extension, so Tolva cannot type the converted text"});
    if (!hasXInput22(display))
        findings.push_back({ReadinessProblem::noXInput22, true,
                            "the X server lacks XInput 2.2, so Tolva cannot watch the keyboard"});
    if (!hasXkb(display))
        findings.push_back({ReadinessProblem::noXkb, true,
                            "the X server lacks the XKB extension, so Tolva cannot read the keyboard layout"});
    if (isXwayland(display))
        findings.push_back({ReadinessProblem::xwayland, false,
                            "this is Xwayland: Tolva sees and converts typing in X11 windows only, not in "
                            "Wayland windows"});
    if (!publishesActiveWindow(display))
        findings.push_back({ReadinessProblem::noWindowManager, false,
                            "no window manager publishes the active window (_NET_ACTIVE_WINDOW), so Tolva "
                            "cannot tell applications apart and the exclusion list has no effect"});
    std::stable_sort(findings.begin(), findings.end(),
                     [](const ReadinessFinding& a, const ReadinessFinding& b) { return a.blocking && !b.blocking; });
    return findings;
}

std::string describeFindings(const std::vector<ReadinessFinding>& findings) {
    std::string text;
    for (const ReadinessFinding& finding : findings)
        text += std::string("tolva: ") + (finding.blocking ? "" : "warning: ") + finding.message + "\n";
    return text;
}

bool anyBlocking(const std::vector<ReadinessFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(), [](const ReadinessFinding& f) { return f.blocking; });
}

}  // namespace tolva::x11
