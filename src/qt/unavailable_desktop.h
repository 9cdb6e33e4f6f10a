#pragma once

#include <memory>

#include "platform/desktop_roles.h"

namespace tolva::qt {

// The monitor's roles where no desktop backend could be opened (no X display, a Wayland session
// without Xwayland, a missing extension): the key source never starts, nothing is typed, no
// application has the focus, and the readiness check keeps answering why, so the shell shows the
// program as not ready and its onboarding window explains what is missing. The windows, the
// settings and the command line stay usable.
class UnavailableDesktop {
public:
    // `why` is what opening the backend reported; an empty list is read as "no display".
    UnavailableDesktop(platform::MainLoop& loop, platform::UptimeClock& clock, platform::Readiness why);
    ~UnavailableDesktop();
    UnavailableDesktop(const UnavailableDesktop&) = delete;
    UnavailableDesktop& operator=(const UnavailableDesktop&) = delete;

    platform::MonitorRoles roles();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tolva::qt
