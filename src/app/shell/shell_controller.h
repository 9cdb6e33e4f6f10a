#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/model/app_model.h"
#include "app/model/settings_store.h"
#include "app/shell/exclusion_editor.h"
#include "app/shell/shell_actions.h"
#include "app/shell/shell_view.h"
#include "app/shell/status_menu.h"
#include "facade/engine.h"
#include "platform/desktop_roles.h"
#include "util/observers.h"

namespace tolva::app {

class EventMonitor;

// How the program was started.
struct LaunchOptions {
    std::vector<std::string> arguments;  // the program's path first
    std::int32_t processId = 0;          // written into the status file
};

// The application's controller. start() makes one running instance (a later start asks this one
// to come forward), loads the engine, turns autostart on once, starts the keyboard monitor and the
// 0.25 s pulse that keeps the status file, the model and the status icon current, and explains on
// the onboarding panel what the desktop lacks when the monitor cannot run. It owns every user
// command and builds the status menu that offers them; the view shows what it is told and reports
// the user's actions back through ShellActions. Main loop's thread only.
class ShellController final : public ShellActions, public std::enable_shared_from_this<ShellController> {
    struct Passkey {};

public:
    using EngineLoader = std::function<std::variant<std::shared_ptr<const Engine>, Engine::Error>()>;

    static constexpr double kPulseSeconds = 0.25;
    static constexpr double kPreviewDelaySeconds = 0.4;
    static constexpr std::string_view kPreviewPanelArgument = "--preview-panel";

    // The engine built from the data compiled into the program.
    static std::variant<std::shared_ptr<const Engine>, Engine::Error> loadEmbeddedEngine();

    // The roles, the view and the model must outlive the controller; `loadEngine` defaults to
    // loadEmbeddedEngine.
    static std::shared_ptr<ShellController> make(platform::ShellRoles roles, ShellView& view,
                                                 std::shared_ptr<AppModel> model, LaunchOptions options,
                                                 EngineLoader loadEngine = {});
    ShellController(Passkey, platform::ShellRoles roles, ShellView& view, std::shared_ptr<AppModel> model,
                    LaunchOptions options, EngineLoader loadEngine);
    ~ShellController();
    ShellController(const ShellController&) = delete;
    ShellController& operator=(const ShellController&) = delete;

    // False when another instance runs (it was asked to show its status panel): the program ends
    // at once, having touched nothing. Otherwise the program runs its main loop; when the engine
    // cannot be loaded, an alert is up and the loop is told to quit once it is dismissed.
    bool start();
    // Stops the pulse, hides the windows, removes the status icon, stops the monitor and gives up
    // the instance claim. Safe to call again.
    void shutDown();

    // ShellActions.
    Menu statusMenu() override;
    void perform(const MenuItem& item) override;
    void perform(ShellCommand command, bool on, double seconds) override;
    void statusIconActivated() override;
    void statusPanelClosed() override;
    void onboardingChosen(OnboardingAction action) override;
    void exclusionEditorClosed() override;
    AppModel& model() override { return *model_; }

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
    void openSettingsWindow();
    // shutDown(), then the main loop is told to quit.
    void quit();

    // The onboarding panel: what keeps the monitor from running, and how to fix it.
    void showOnboarding();
    void dismissOnboarding();
    void forceShowOnboarding();

    // A later start asked this instance to come forward: the status panel comes up (centred).
    void comeForward();
    // One tick of the 0.25 s pulse.
    void pulse();

    SettingsStore& settings() { return settings_; }
    EventMonitor* monitor() { return monitor_.get(); }
    bool isDuplicateInstance() const { return isDuplicateInstance_; }
    bool hasPulseTimer() const { return pulseTimer_ != nullptr; }
    // Whether the view shows a status icon (false: none installed, or the desktop has no tray).
    bool hasStatusIcon() const { return hasStatusIcon_; }
    bool isStatusPanelVisible() const { return statusPanelPlacement_.has_value(); }
    bool isOnboardingVisible() const { return onboardingVisible_; }
    ExclusionEditor* exclusions() { return exclusions_.get(); }

private:
    struct Health {
        bool ready = false;
        bool running = false;
        bool live() const { return ready && running; }
    };
    Health health();
    void startMonitor(std::shared_ptr<const Engine> engine);
    void bootstrapAutostartIfNeeded();
    void refreshModel(const Health& health);
    void alertRefusedDiagnosticsOnce();
    void writeStatus(const Health& health);
    StatusIconState iconState(const Health& health) const;
    void updateStatusIcon(const Health& health);
    void showStatusPanel(PanelPlacement placement);
    void hideStatusPanel();
    void hideOnboarding();
    void noteFocus(const std::optional<platform::FocusedApplication>& application);

    platform::ShellRoles roles_;
    ShellView& view_;
    std::shared_ptr<AppModel> model_;
    LaunchOptions options_;
    EngineLoader loadEngine_;
    SettingsStore settings_;
    std::unique_ptr<EventMonitor> monitor_;
    std::unique_ptr<platform::Timer> pulseTimer_;
    std::unique_ptr<platform::Timer> previewTimer_;
    util::Subscription focusSubscription_;
    std::unique_ptr<ExclusionEditor> exclusions_;
    util::Subscription exclusionsSubscription_;  // after the editor: cancelled before it goes
    // The last application other than this program that had the focus: the one the exclusion
    // editor offers, since the editor is often opened from this program's own windows.
    std::optional<std::string> lastOtherApplication_;
    bool started_ = false;
    bool claimedInstance_ = false;
    bool isDuplicateInstance_ = false;
    bool hasStatusIcon_ = false;
    std::optional<StatusIconState> shownIcon_;
    std::optional<PanelPlacement> statusPanelPlacement_;  // while the panel is up
    bool onboardingVisible_ = false;
    bool onboardingDismissed_ = false;
    bool didPresentOnboardingThisLaunch_ = false;
    bool didAlertRefusedDiagnostics_ = false;
};

}  // namespace tolva::app
