#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "app/shell/exclusion_editor.h"
#include "app/shell/shell_view.h"

namespace tolva::sim {

// The shell's windows on the simulated desktop: a view that draws nothing and remembers what it
// was told: what is up now, what each window last showed, and how often each was shown. The
// desktop has a tray unless `trayAvailable` is false.
class RecordingShellView final : public app::ShellView {
public:
    bool showStatusIcon(const app::StatusIconState& state) override {
        ++iconCalls;
        if (!trayAvailable) return false;
        icon = state;
        return true;
    }
    void removeStatusIcon() override { icon.reset(); }

    void showStatusPanel(app::PanelPlacement placement) override {
        ++panelShows;
        panel = placement;
        lastPanelPlacement = placement;
    }
    void hideStatusPanel() override { panel.reset(); }

    void showOnboarding(const app::OnboardingContent& content) override {
        ++onboardingShows;
        onboarding = content;
        lastOnboarding = content;
    }
    void hideOnboarding() override { onboarding.reset(); }

    void showSettingsWindow() override {
        ++settingsShows;
        settingsVisible = true;
    }

    void showExclusionEditor(app::ExclusionEditor& shown) override {
        ++editorShows;
        editor = &shown;
    }
    void hideExclusionEditor() override { editor = nullptr; }

    void showAlert(const app::Alert& alert, std::function<void()> afterDismiss) override {
        alerts.push_back(alert);
        pendingDismiss.push_back(std::move(afterDismiss));
    }
    // The alert on screen: the oldest one not yet dismissed; none when none is up.
    std::optional<app::Alert> currentAlert() const {
        if (pendingDismiss.empty()) return std::nullopt;
        return alerts[alerts.size() - pendingDismiss.size()];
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
    std::optional<app::StatusIconState> icon;
    std::optional<app::PanelPlacement> panel;               // up, in this placement
    std::optional<app::PanelPlacement> lastPanelPlacement;  // of the last show, up or not; none before
    std::size_t panelShows = 0;
    std::optional<app::OnboardingContent> onboarding;      // up, with this content
    std::optional<app::OnboardingContent> lastOnboarding;  // of the last show, up or not; none before
    std::size_t onboardingShows = 0;
    bool settingsVisible = false;
    std::size_t settingsShows = 0;
    app::ExclusionEditor* editor = nullptr;  // up, bound to this editor
    std::size_t editorShows = 0;
    std::vector<app::Alert> alerts;                     // every alert shown, in order
    std::vector<std::function<void()>> pendingDismiss;  // one for each alert still up, oldest first
};

}  // namespace tolva::sim
