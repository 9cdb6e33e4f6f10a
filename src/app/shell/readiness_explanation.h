#pragma once

#include "app/shell/onboarding.h"
#include "platform/readiness.h"

namespace tolva::app {

// The onboarding panel's content when the keyboard monitor cannot run on this desktop: what is
// missing, and how to fix it, for the first blocking issue (else the first issue), with the
// button "好" that closes the panel. Without any issue, the "running" message.
OnboardingContent readinessOnboarding(const platform::Readiness& readiness);

// The panel when nothing blocks the monitor but it still does not run (its key source was
// refused): restarting Tolva is what is left to try.
OnboardingContent stoppedMonitorOnboarding();

// The explanation of one issue: a line saying what is missing, a line break, a line saying what
// to do. The detail of an issue of no known kind is shown as it is, so it must be in the panel's
// language; when such an issue blocks, the panel says the monitor starts by itself once it is gone
// (the backend's check must then see it go).
std::string readinessExplanation(const platform::ReadinessIssue& issue);

}  // namespace tolva::app
