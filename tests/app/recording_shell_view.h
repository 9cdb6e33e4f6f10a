#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "app/shell/exclusion_editor.h"
#include "app/shell/shell_view.h"

namespace tolva::app {

// A view that shows nothing and remembers what it was told: what is up now, and how often each
// window was shown. The desktop has a tray unless `trayAvailable` is false.
class RecordingShellView final : public ShellView {
public:
    bool showStatusIcon(const StatusIconState& state) override {
        ++iconCalls;
        if (!trayAvailable) return false;
        icon = state;
        return true;
    }
    void removeStatusIcon() override { icon.reset(); }

    void showStatusPanel(PanelPlacement placement) override {
        ++panelShows;
        panel = placement;
    }
    void hideStatusPanel() override { panel.reset(); }

    void showOnboarding(const OnboardingContent& content) override {
        ++onboardingShows;
        onboarding = content;
    }
    void hideOnboarding() override { onboarding.reset(); }

    void showSettingsWindow() override {
        ++settingsShows;
        settingsVisible = true;
    }

    void showExclusionEditor(ExclusionEditor& shown) override {
        ++editorShows;
        editor = &shown;
    }
    void hideExclusionEditor() override { editor = nullptr; }

    void showAlert(const Alert& alert, std::function<void()> afterDismiss) override {
        alerts.push_back(alert);
        pendingDismiss.push_back(std::move(afterDismiss));
    }
    // The user dismisses the oldest alert still up; false when none is.
    bool dismissAlert() {
        if (pendingDismiss.empty()) return false;
        auto afterDismiss = std::move(pendingDismiss.front());
        pendingDismiss.erase(pendingDismiss.begin());
        if (afterDismiss) afterDismiss();
        return true;
    }

    bool trayAvailable = true;
    std::size_t iconCalls = 0;
    std::optional<StatusIconState> icon;
    std::optional<PanelPlacement> panel;  // up, in this placement
    std::size_t panelShows = 0;
    std::optional<OnboardingContent> onboarding;  // up, with this content
    std::size_t onboardingShows = 0;
    bool settingsVisible = false;
    std::size_t settingsShows = 0;
    ExclusionEditor* editor = nullptr;  // up, bound to this editor
    std::size_t editorShows = 0;
    std::vector<Alert> alerts;
    std::vector<std::function<void()>> pendingDismiss;
};

}  // namespace tolva::app
