#pragma once

#include <string>
#include <vector>

namespace tolva::platform {

// Why the keyboard monitor cannot run, or runs with less than it should.
enum class ReadinessProblem {
    noDisplay,         // no X display to connect to (a Wayland session without Xwayland, a console)
    waylandSession,    // a Wayland session: only X11 windows (through Xwayland) can be watched
    missingExtension,  // an X extension the monitor needs is absent; `detail` names it ("XTEST")
    extensionTooOld,   // present but too old; `detail` names it and the version ("XInputExtension 2.0")
    noInputFramework,  // the input-method framework the backend lives in does not answer
    other,             // anything else; `detail` says what, in the words the onboarding panel shows
};

struct ReadinessIssue {
    ReadinessProblem problem = ReadinessProblem::other;
    std::string detail;
    // The monitor cannot run at all (else it runs, limited).
    bool blocking = true;
    bool operator==(const ReadinessIssue&) const = default;
};

struct Readiness {
    std::vector<ReadinessIssue> issues;  // empty when everything is there

    bool canRun() const {
        for (const auto& issue : issues) {
            if (issue.blocking) return false;
        }
        return true;
    }
    bool operator==(const Readiness&) const = default;
};

// Whether the keyboard monitor can run on this desktop: the counterpart of a permission. Asked at
// start-up and on every 0.25 s pulse, so backends keep what cannot change and check again only what
// can (a lost display connection).
class ReadinessCheck {
public:
    virtual ~ReadinessCheck() = default;
    virtual Readiness check() = 0;

protected:
    ReadinessCheck() = default;
};

}  // namespace tolva::platform
