#pragma once

#include <string>

namespace tolva::app {

// What a button of the onboarding panel does. The panel only explains (the desktop has no
// permission to grant), so every button closes it.
enum class OnboardingAction { dismissOnboarding };

struct OnboardingButton {
    std::string title;
    OnboardingAction action = OnboardingAction::dismissOnboarding;
    bool isDefault = false;  // answers the Return key
    bool operator==(const OnboardingButton&) const = default;
};

// The panel's content: a message of one or two lines ("\n" between them) and two buttons, the
// first at the right edge; a button without a title is not shown.
struct OnboardingContent {
    std::string message;
    OnboardingButton first;
    OnboardingButton second;
    bool operator==(const OnboardingContent&) const = default;
};

// The panel while the keyboard monitor runs: how to use Tolva, "好" and "稍後".
OnboardingContent runningOnboarding();

}  // namespace tolva::app
