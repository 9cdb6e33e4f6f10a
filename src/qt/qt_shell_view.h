#pragma once

#include <QObject>
#include <memory>

#include "app/shell/shell_actions.h"
#include "app/shell/shell_view.h"

namespace tolva::qt {

class ExclusionEditorWindow;
class OnboardingWindow;
class SettingsWindow;
class StatusPanelWindow;
class TrayIcon;

// The shell's windows drawn with Qt Widgets: the status icon in the tray with its menu, the status
// panel, the onboarding window, the settings window, the exclusion editor and the alerts. Each is
// made on first use and kept; the user's actions go to the shell's controller, attached before the
// first call (the controller is made with the view, so the two meet after both exist).
class QtShellView final : public QObject, public app::ShellView {
    Q_OBJECT

public:
    QtShellView();
    // The actions (and their model) must outlive the view.
    explicit QtShellView(app::ShellActions& actions);
    ~QtShellView() override;

    void attach(app::ShellActions& actions) { actions_ = &actions; }

    bool showStatusIcon(const app::StatusIconState& state) override;
    void removeStatusIcon() override;
    void showStatusPanel(app::PanelPlacement placement) override;
    void hideStatusPanel() override;
    void showOnboarding(const app::OnboardingContent& content) override;
    void hideOnboarding() override;
    void showSettingsWindow() override;
    void showExclusionEditor(app::ExclusionEditor& editor) override;
    void hideExclusionEditor() override;
    void showAlert(const app::Alert& alert, std::function<void()> afterDismiss) override;

    // The windows made so far; null before their first showing.
    TrayIcon* trayIcon() const { return tray_.get(); }
    StatusPanelWindow* statusPanel() const { return panel_.get(); }
    OnboardingWindow* onboarding() const { return onboarding_.get(); }
    SettingsWindow* settingsWindow() const { return settings_.get(); }
    ExclusionEditorWindow* exclusionEditor() const { return exclusions_.get(); }

private:
    app::ShellActions* actions_ = nullptr;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<StatusPanelWindow> panel_;
    std::unique_ptr<OnboardingWindow> onboarding_;
    std::unique_ptr<SettingsWindow> settings_;
    std::unique_ptr<ExclusionEditorWindow> exclusions_;
};

}  // namespace tolva::qt
