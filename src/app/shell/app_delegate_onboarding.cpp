/*
 * Decides when the onboarding panel appears and walks the user to the Accessibility settings. Two
 * flags gate it: one is set by a dismissal, the other by the first presentation, and
 * showOnboarding returns early if either is set. Changes to the panel's state are followed by
 * windowsChanged(). openAccessibility records that the user was sent to the settings, and the next
 * panel built reads that record.
 */
#include "app/monitor/event_monitor.h"
#include "app/shell/app_delegate.h"

namespace tolva::app {

void AppDelegate::showOnboarding(bool openSettings) {
    if (onboardingDismissed_ || didPresentOnboardingThisLaunch_) return;
    didPresentOnboardingThisLaunch_ = true;
    if (onboarding_ && onboarding_->visible) {
        onboarding_->key = true;
        windowsChanged();
        return;
    }
    AccessState state;
    state.trusted = isTrusted();
    state.live = isLive();
    state.didPromptAccessibility = settings_.defaults().boolValue(SettingsStore::kDidPromptAccessibilityKey);
    // A new panel replaces a hidden one. It comes to the front without activating the application.
    onboarding_.emplace();
    onboarding_->content = onboardingContent(state);
    onboarding_->visible = true;
    windowsChanged();
    if (openSettings) openAccessibility();
}

void AppDelegate::hideOnboarding() {
    if (!onboarding_ || !onboarding_->visible) return;
    onboarding_->visible = false;
    onboarding_->key = false;
    windowsChanged();
}

void AppDelegate::dismissOnboarding() {
    onboardingDismissed_ = true;
    hideOnboarding();
}

// Both flags must be cleared before showOnboarding runs, or its first check would return. Hiding
// the old panel before the reset lets windowsChanged() report it gone, and the empty slot makes
// showOnboarding build its content afresh.
void AppDelegate::forceShowOnboarding() {
    onboardingDismissed_ = false;
    didPresentOnboardingThisLaunch_ = false;
    if (onboarding_) {
        hideOnboarding();
        onboarding_.reset();
    }
    showOnboarding(false);
}

void AppDelegate::openAccessibility() {
    settings_.setBool(SettingsStore::kDidPromptAccessibilityKey, true);
    model_->showFeedback("已打開輔助使用設定", false);
    for (std::string_view address : kAccessibilityAddresses) {
        if (platform::UrlOpener::parses(address)) services_.urls.open(address);
    }
    requestSystemAccessibilityPromptIfNeeded();
    auto settingsApps = services_.runningApplications.runningApplications("com.apple.systempreferences");
    // The settings application is looked up under a second identifier only when the first finds
    // nothing running.
    if (settingsApps.empty())
        settingsApps = services_.runningApplications.runningApplications("com.apple.SystemSettings");
    if (settingsApps.empty()) return;
    services_.runningApplications.activate(settingsApps.front(), platform::ActivationOptions::none);
}

void AppDelegate::requestSystemAccessibilityPromptIfNeeded() {
    // Uptime, not the time of day, spaces the prompts, so setting the clock does not disturb the
    // interval.
    const double now = services_.desktop.clock.systemUptime();
    if (!shouldRequestSystemPrompt(isTrusted(), lastSystemPromptAt_, now)) return;
    lastSystemPromptAt_ = now;
    services_.accessibilityPrompt.requestTrustWithPrompt();
}

}  // namespace tolva::app
