#pragma once

#include "app/shell/onboarding.h"
#include "platform/readiness.h"

namespace tolva::app {

// The onboarding panel's content when the keyboard monitor cannot run on this desktop: what is
// missing, and how to fix it, for the first blocking issue (else the first issue), with the
// button "好" that closes the panel. Without any issue, the "running" message.
OnboardingContent readinessOnboarding(const platform::Readiness& readiness);

// The explanation of one issue: a line saying what is missing, a line break, a line saying what
// to do.
std::string readinessExplanation(const platform::ReadinessIssue& issue);

}  // namespace tolva::app
