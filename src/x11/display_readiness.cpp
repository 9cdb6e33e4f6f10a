/*
 * Probes an X display for what keyboard monitoring needs and puts the findings into words.
 * checkReadiness runs the probes one after another and records an issue for each that falls short,
 * with a detail string that says what was found. describeReadiness turns the list into lines
 * through describeIssue, which picks some of its wording by comparing those detail strings, so the
 * two sides must agree on them.
 */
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

using platform::ReadinessIssue;
using platform::ReadinessProblem;

// In the words of the onboarding panel, which shows an issue of no known kind by its detail.
constexpr std::string_view kNoWindowManager = "沒有視窗管理員公布目前的視窗，Tolva 分不出是哪個程式，排除清單不會生效";

bool hasXTest(Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display, &event, &error, &major, &minor) != 0;
}

// Nothing when XInput 2.2 or later is there; else what there is ("" when none).
std::optional<std::string> xinputShortfall(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return "";
    // The numbers go in as the version this client wants and come back as the server's: 2.0 fails
    // the test and is returned as "2.0", while 2.2 gives nothing.
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) == Success && (major > 2 || (major == 2 && minor >= 2)))
        return std::nullopt;
    return std::to_string(major) + "." + std::to_string(minor);
}

bool hasXkb(Display* display) {
    // The version the headers were built for goes in, and the call fails when the library or the
    // server is not compatible with it.
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    return XkbQueryExtension(display, &opcode, &event, &error, &major, &minor) != 0;
}

// Looks for a RandR output whose name starts with XWAYLAND, such as XWAYLAND0. Without RandR or
// its screen resources the answer is no, and checkReadiness then adds no Wayland warning.
bool isXwayland(Display* display) {
    int event = 0, error = 0;
    if (!XRRQueryExtension(display, &event, &error)) return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, XDefaultRootWindow(display));
    if (resources == nullptr) return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (output == nullptr) continue;
        // Tested before the output info is freed, as the view points into its memory.
        found = std::string_view(output->name, static_cast<std::size_t>(output->nameLen)).starts_with("XWAYLAND");
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

}  // namespace

platform::Readiness checkReadiness(Display* display, const std::string& name) {
    platform::Readiness readiness;
    auto& issues = readiness.issues;
    // The probes below need a connection, so without one this is the sole issue reported.
    if (display == nullptr) {
        issues.push_back({ReadinessProblem::noDisplay, name, true});
        return readiness;
    }
    if (!hasXTest(display)) issues.push_back({ReadinessProblem::missingExtension, "XTEST", true});
    if (auto shortfall = xinputShortfall(display)) {
        if (shortfall->empty()) {
            issues.push_back({ReadinessProblem::missingExtension, "XInputExtension", true});
        } else {
            // The version becomes part of the detail, as in "XInputExtension 2.0", which
            // describeIssue puts into its sentence unchanged.
            issues.push_back({ReadinessProblem::extensionTooOld, "XInputExtension " + *shortfall, true});
        }
    }
    if (!hasXkb(display)) issues.push_back({ReadinessProblem::missingExtension, "XKEYBOARD", true});
    if (isXwayland(display)) issues.push_back({ReadinessProblem::waylandSession, "Xwayland", false});
    if (!publishesActiveWindow(display))
        issues.push_back({ReadinessProblem::other, std::string(kNoWindowManager), false});
    // A stable sort keeps the order of the checks within each group, so XTEST stays ahead of
    // XKEYBOARD.
    std::stable_sort(issues.begin(), issues.end(),
                     [](const ReadinessIssue& a, const ReadinessIssue& b) { return a.blocking && !b.blocking; });
    return readiness;
}

std::string describeIssue(const ReadinessIssue& issue) {
    switch (issue.problem) {
        case ReadinessProblem::noDisplay:
            return "cannot open the X display (" +
                   (issue.detail.empty() ? std::string("$DISPLAY is not set") : "\"" + issue.detail + "\"") +
                   "); Tolva needs an X11 session, or Xwayland in a Wayland session";
        case ReadinessProblem::waylandSession:
            return "this is Xwayland in a Wayland session: Tolva sees and converts typing in X11 windows only";
        case ReadinessProblem::missingExtension:
            if (issue.detail == "XTEST")
                return "the X server lacks the XTEST extension, so Tolva cannot type the converted text";
            if (issue.detail == "XKEYBOARD")
                return "the X server lacks the XKB extension, so Tolva cannot read the keyboard layout";
            // XInputExtension is the one other name checkReadiness records; a further required
            // extension would need a sentence of its own.
            return "the X server lacks the " + issue.detail + " extension, so Tolva cannot watch the keyboard";
        case ReadinessProblem::extensionTooOld:
            return "the X server has " + issue.detail + ", but Tolva needs XInput 2.2 to watch the keyboard";
        case ReadinessProblem::noInputFramework:
            return "the input-method framework does not answer" + (issue.detail.empty() ? "" : ": " + issue.detail);
        case ReadinessProblem::other:
            // The detail is worded for the panel; here the same constant serves as the key to an
            // English sentence, and other details are returned as they are.
            if (issue.detail == kNoWindowManager)
                return "no window manager publishes the active window (_NET_ACTIVE_WINDOW), so Tolva cannot tell "
                       "applications apart and the exclusion list has no effect";
            return issue.detail;
    }
    return issue.detail;
}

// Without issues the text is empty; otherwise each line ends in a newline, the last one too.
std::string describeReadiness(const platform::Readiness& readiness) {
    std::string text;
    for (const ReadinessIssue& issue : readiness.issues)
        text += std::string("tolva: ") + (issue.blocking ? "" : "warning: ") + describeIssue(issue) + "\n";
    return text;
}

}  // namespace tolva::x11
