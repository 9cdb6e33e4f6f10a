#pragma once

#include <optional>
#include <string>

namespace tolva::app {

// What a button of the onboarding panel does.
enum class OnboardingAction { dismissOnboarding, openAccessibility };

struct OnboardingButton {
    std::string title;
    OnboardingAction action = OnboardingAction::dismissOnboarding;
    bool isDefault = false;  // answers the Return key
    bool operator==(const OnboardingButton&) const = default;
};

// The panel's content: a message of one or two lines ("\n" between them) and two buttons, the
// first at the right edge.
struct OnboardingContent {
    std::string message;
    OnboardingButton first;
    OnboardingButton second;
    bool operator==(const OnboardingContent&) const = default;
};

// The Accessibility state that the onboarding rules look at.
struct AccessState {
    bool trusted = false;                 // the permission is granted
    bool live = false;                    // trusted, and the monitor's tap runs
    bool didPromptAccessibility = false;  // "tolva.didPromptAccessibility"
};

// The message and buttons for the state, testing live, then trusted, then whether the user was
// ever sent to the settings.
OnboardingContent onboardingContent(const AccessState& state);

// What launch does about onboarding: when live, nothing is shown and the prompt flag is stored;
// otherwise the panel is shown, and the settings are opened with it on a first run without the
// permission.
struct LaunchOnboarding {
    bool show = false;
    bool openSettings = false;
    bool storePromptFlag = false;
    bool operator==(const LaunchOnboarding&) const = default;
};
LaunchOnboarding launchOnboarding(const AccessState& state);

// The system's permission dialog is asked for at most once in this many seconds.
inline constexpr double kSystemPromptInterval = 600.0;

// Whether to raise the system's permission dialog now: never when trusted, else unless the last
// request (in seconds on the same clock) was less than 600 s ago.
bool shouldRequestSystemPrompt(bool trusted, std::optional<double> lastPromptAt, double now);

}  // namespace tolva::app
