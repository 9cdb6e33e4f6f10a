#pragma once

#include <string>

#include "platform/readiness.h"

using Display = struct _XDisplay;

namespace tolva::x11 {

// What keeps the keyboard monitor from working on a display, or limits it: no display at all (null
// `display`; `name` is the one tried), XTEST missing (nothing can be typed), XInput older than 2.2
// (keys cannot be watched), no XKB (keys cannot be translated), Xwayland (only X11 windows can be
// watched), no EWMH window manager (applications cannot be told apart). Blocking issues first.
platform::Readiness checkReadiness(Display* display, const std::string& name);

// One line per issue for the user, each starting with "tolva: " ("tolva: warning: " when the
// monitor can still run).
std::string describeReadiness(const platform::Readiness& readiness);
// The sentence for one issue.
std::string describeIssue(const platform::ReadinessIssue& issue);

// The readiness of the display this backend runs on: found once, since none of it changes while
// the connection lives.
class X11Readiness final : public platform::ReadinessCheck {
public:
    explicit X11Readiness(platform::Readiness readiness) : readiness_(std::move(readiness)) {}
    platform::Readiness check() override { return readiness_; }

private:
    platform::Readiness readiness_;
};

}  // namespace tolva::x11
