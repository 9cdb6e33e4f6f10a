#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/model/app_model.h"
#include "app/model/observers.h"
#include "app/model/settings_store.h"
#include "app/shell/dock_menu.h"
#include "app/shell/exclusion_editor.h"
#include "app/shell/repeating_timer.h"
#include "app/shell/shell_command.h"
#include "app/shell/shell_windows.h"
#include "facade/engine.h"
#include "platform/shell_services.h"

namespace tolva::app {

class EventMonitor;

// The application's controller. It starts and stops everything (a second instance refuses to
// run, the engine is loaded, the login item registered once, the keyboard monitor created and
// kept fed with the frontmost application, the 0.25 s pulse started, the status item installed,
// the onboarding decided), owns every user command, and builds the Dock menu that offers them.
// Main thread only.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
    struct Passkey {};

public:
    using EngineLoader = std::function<std::variant<std::shared_ptr<const Engine>, Engine::Error>()>;

    static constexpr double kPulseSeconds = 0.25;
    static constexpr double kPreviewDelaySeconds = 0.4;
    static constexpr double kSecondFitDelaySeconds = 0.05;
    static constexpr std::string_view kPreviewPanelArgument = "--preview-panel";
    static constexpr std::string_view kAccessibilityAddresses[2] = {
        "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_Accessibility",
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
    };

    // The engine built from the resources compiled into the program.
    static std::variant<std::shared_ptr<const Engine>, Engine::Error> loadEmbeddedEngine();

    // The services and the model must outlive the delegate; `loadEngine` defaults to
    // loadEmbeddedEngine.
    static std::shared_ptr<AppDelegate> make(platform::ShellServices services, std::shared_ptr<AppModel> model,
                                             EngineLoader loadEngine = {});
    AppDelegate(Passkey, platform::ShellServices services, std::shared_ptr<AppModel> model, EngineLoader loadEngine);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Application delegate callbacks.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    Menu applicationDockMenu() { return buildMenu(); }
    void applicationWillTerminate();
    // The status panel's close button: hides it and refuses the close.
    bool windowShouldClose();

    // Commands: each stores the setting, updates the model and shows its feedback.
    void applyAutoConvert(bool on);
    void applyPauseOnIdle(bool on);
    void applyPauseSeconds(double seconds);
    void applySwitchToChineseIME(bool on);
    void applyOpenAtLogin(bool enable);
    void convertNow();
    void undoNow();
    void excludeFront();
    void editExclusions();
    void toggleLogin();
    void quit();
    void openSettingsWindow();
    // A command of the status panel or the settings window, with the switch's new value or the
    // chosen pause length where it takes one.
    void perform(ShellCommand command, bool on = false, double seconds = 0);

    // The Dock menu, built afresh, and its actions.
    Menu buildMenu();
    void perform(const MenuItem& item);
    void toggleAuto();
    void togglePauseOnIdle();
    void toggleSwitchToChineseIME();
    void selectPauseSeconds(const MenuItem& item);

    // Onboarding and the Accessibility permission.
    void showOnboarding(bool openSettings);
    void dismissOnboarding();
    void forceShowOnboarding();
    void openAccessibility();
    void requestSystemAccessibilityPromptIfNeeded();

    // The status refresher and what it keeps current.
    void pulseUI();
    void applyBadge(bool live, bool ime);
    void writeStatus(bool trusted, bool tapUp, bool live);
    void installStatusItem();
    void updateStatusItemIcon();
    void toggleStatusPanel();
    void showStatusPanel(bool preview);
    void fitStatusPanelToContent(bool keepTopEdge);
    void scheduleFitStatusPanel();

    SettingsStore& settings() { return settings_; }
    const SettingsStore& settings() const { return settings_; }
    AppModel& model() { return *model_; }
    EventMonitor* monitor() { return monitor_.get(); }
    bool isDuplicateInstance() const { return isDuplicateInstance_; }
    bool hasPulseTimer() const { return pulseTimer_ != nullptr; }
    const std::optional<std::string>& lastBadge() const { return lastBadge_; }
    const std::optional<StatusItem>& statusItem() const { return statusItem_; }
    const std::optional<StatusPanel>& statusPanel() const { return statusPanel_; }
    const std::optional<OnboardingPanel>& onboarding() const { return onboarding_; }
    bool onboardingDismissed() const { return onboardingDismissed_; }
    bool didPresentOnboardingThisLaunch() const { return didPresentOnboardingThisLaunch_; }
    std::optional<double> lastSystemPromptAt() const { return lastSystemPromptAt_; }
    ExclusionEditor* exclusions() { return exclusions_.get(); }
    const std::optional<SettingsWindow>& settingsWindow() const { return settingsWindow_; }

    // Called after any window's state changed (shown, hidden, refitted, new icon or content).
    [[nodiscard]] Subscription observeWindows(std::function<void()> observer) {
        return windowObservers_.add(std::move(observer));
    }

private:
    bool isTrusted() const;
    bool isLive() const;
    void bootstrapLoginItemIfNeeded();
    void startMonitor(std::shared_ptr<const Engine> engine);
    void hideStatusPanel();
    void hideOnboarding();
    void windowsChanged() { windowObservers_.notify(); }

    platform::ShellServices services_;
    std::shared_ptr<AppModel> model_;
    EngineLoader loadEngine_;
    SettingsStore settings_;
    std::unique_ptr<EventMonitor> monitor_;
    std::unique_ptr<RepeatingTimer> pulseTimer_;
    bool isDuplicateInstance_ = false;
    std::unique_ptr<ExclusionEditor> exclusions_;
    std::optional<SettingsWindow> settingsWindow_;
    std::optional<OnboardingPanel> onboarding_;
    bool onboardingDismissed_ = false;
    bool didPresentOnboardingThisLaunch_ = false;
    std::optional<double> lastSystemPromptAt_;
    std::optional<StatusItem> statusItem_;
    std::optional<StatusPanel> statusPanel_;
    std::optional<std::string> lastBadge_;
    ObserverList<> windowObservers_;
};

}  // namespace tolva::app
