#include "app/shell/shell_controller.h"

#include <algorithm>

#include "app/diagnostics/diagnostic_log.h"
#include "app/diagnostics/status_file.h"
#include "app/model/own_application.h"
#include "app/monitor/converter.h"
#include "app/monitor/event_monitor.h"
#include "app/shell/readiness_explanation.h"

namespace tolva::app {

std::shared_ptr<ShellController> ShellController::make(platform::ShellRoles roles, ShellView& view,
                                                       std::shared_ptr<AppModel> model, LaunchOptions options,
                                                       EngineLoader loadEngine) {
    return std::make_shared<ShellController>(Passkey{}, roles, view, std::move(model), std::move(options),
                                             std::move(loadEngine));
}

ShellController::ShellController(Passkey, platform::ShellRoles roles, ShellView& view, std::shared_ptr<AppModel> model,
                                 LaunchOptions options, EngineLoader loadEngine)
    : roles_(roles),
      view_(view),
      model_(std::move(model)),
      options_(std::move(options)),
      loadEngine_(loadEngine ? std::move(loadEngine) : EngineLoader(&ShellController::loadEmbeddedEngine)),
      settings_(roles.preferences) {}

ShellController::~ShellController() = default;

std::variant<std::shared_ptr<const Engine>, Engine::Error> ShellController::loadEmbeddedEngine() {
    auto loaded = Engine::load();
    if (auto* error = std::get_if<Engine::Error>(&loaded)) return *error;
    return std::shared_ptr<const Engine>(std::get<std::shared_ptr<Engine>>(std::move(loaded)));
}

ShellController::Health ShellController::health() {
    Health now;
    now.ready = roles_.monitor.readiness.check().canRun();
    now.running = monitor_ && monitor_->ensureRunning();
    return now;
}

// Start-up

bool ShellController::start() {
    if (started_) return !isDuplicateInstance_;
    started_ = true;
    switch (roles_.instance.claim()) {
        case platform::InstanceClaim::alreadyRunning: isDuplicateInstance_ = true; return false;
        case platform::InstanceClaim::failed:
            // Without the lock a second copy could run beside this one; that is better than none.
            roles_.systemLog.log("Tolva: single-instance claim failed: " + roles_.instance.failure());
            break;
        case platform::InstanceClaim::claimed:
            claimedInstance_ = true;
            roles_.instance.onActivationRequest([weakSelf = weak_from_this()] {
                if (auto self = weakSelf.lock()) self->comeForward();
            });
            break;
    }

    auto loaded = loadEngine_();
    if (auto* error = std::get_if<Engine::Error>(&loaded)) {
        platform::MainLoop& loop = roles_.monitor.loop;
        view_.showAlert({"Tolva 讀不到詞庫", "請重新安裝。" + error->description()}, [&loop] { loop.quit(); });
        return true;
    }
    bootstrapAutostartIfNeeded();
    startMonitor(std::get<std::shared_ptr<const Engine>>(std::move(loaded)));

    noteFocus(roles_.monitor.focus.focusedApplication());
    focusSubscription_ = roles_.monitor.focus.observeFocus(
        [this](const std::optional<platform::FocusedApplication>& application) { noteFocus(application); });

    std::weak_ptr<ShellController> weakSelf = weak_from_this();
    pulseTimer_ = roles_.monitor.loop.every(kPulseSeconds, [weakSelf] {
        if (auto self = weakSelf.lock()) self->pulse();
    });

    const Health now = health();
    writeStatus(now);
    refreshModel(now);
    updateStatusIcon(now);

    const auto& arguments = options_.arguments;
    const bool preview = std::find(arguments.begin(), arguments.end(), kPreviewPanelArgument) != arguments.end();
    if (preview) {
        previewTimer_ = roles_.monitor.loop.after(kPreviewDelaySeconds, [weakSelf] {
            auto self = weakSelf.lock();
            if (!self) return;
            self->hideOnboarding();
            self->showStatusPanel(PanelPlacement::centred);
        });
    } else if (!hasStatusIcon_ && now.live()) {
        // Without a status icon the panel is the only sign that the program runs. When the monitor
        // cannot run, the onboarding comes first and the panel follows when it is dismissed.
        showStatusPanel(PanelPlacement::centred);
    }

    if (!now.live()) showOnboarding();
    return true;
}

void ShellController::startMonitor(std::shared_ptr<const Engine> engine) {
    monitor_ = std::make_unique<EventMonitor>(engineConverter(std::move(engine)), settings_, roles_.monitor);
    monitor_->setApplicationActivator([&focus = roles_.monitor.focus](const auto& app) { return focus.activate(app); });
    monitor_->ensureRunning();
}

void ShellController::bootstrapAutostartIfNeeded() {
    if (settings_.defaults().boolValue(SettingsStore::kDidBootstrapLoginItemKey)) return;
    // Stored before the attempt: a failed registration is not retried at the next start.
    settings_.setBool(SettingsStore::kDidBootstrapLoginItemKey, true);
    if (roles_.autostart.isEnabled()) return;
    const platform::AutostartChange change = roles_.autostart.enable();
    if (!change.succeeded()) roles_.systemLog.log("Tolva: login item register failed: " + *change.error);
}

void ShellController::noteFocus(const std::optional<platform::FocusedApplication>& application) {
    if (application && !application->identifier.empty() && !isOwnApplication(application->identifier)) {
        lastOtherApplication_ = application->identifier;
    }
    // The monitor heard of the focus first: the undo controls follow what an undo would do now.
    if (monitor_) model_->setCanUndo(monitor_->canUndo());
}

void ShellController::comeForward() {
    if (!pulseTimer_) return;  // not started, or shut down
    updateStatusIcon(health());
    showStatusPanel(PanelPlacement::centred);
}

// Shut-down

void ShellController::shutDown() {
    pulseTimer_.reset();
    previewTimer_.reset();
    focusSubscription_.reset();
    hideStatusPanel();
    hideOnboarding();
    if (exclusions_ && exclusions_->isVisible()) exclusions_->close();
    if (hasStatusIcon_) {
        view_.removeStatusIcon();
        hasStatusIcon_ = false;
        shownIcon_.reset();
    }
    if (monitor_) monitor_->stop();
    if (claimedInstance_) {
        roles_.instance.release();
        claimedInstance_ = false;
    }
}

// The pulse and what it keeps current

void ShellController::pulse() {
    // Edits of the settings by another process are seen from this pulse on.
    settings_.reload();
    if (monitor_) monitor_->pulse();
    const Health now = health();
    writeStatus(now);
    refreshModel(now);
    updateStatusIcon(now);
    if (now.live() && onboardingVisible_) hideOnboarding();
    alertRefusedDiagnosticsOnce();
}

void ShellController::alertRefusedDiagnosticsOnce() {
    // A log or status file left by another user (or a link in its place) keeps the diagnostics off
    // for good; a windowed program has no terminal to say so on, so it says so once in an alert.
    if (didAlertRefusedDiagnostics_) return;
    const std::optional<std::string> refusal = DiagnosticLog::refusal();
    if (!refusal) return;
    didAlertRefusedDiagnostics_ = true;
    view_.showAlert({"Tolva 寫不進診斷紀錄", *refusal}, [] {});
}

void ShellController::refreshModel(const Health& now) {
    model_->refresh(AppModel::ShellState{now.ready, monitor_.get(), &settings_, roles_.autostart.isEnabled()});
}

void ShellController::writeStatus(const Health& now) {
    std::optional<MonitorStatus> monitorStatus;
    if (monitor_) monitorStatus = MonitorStatus{monitor_->keysSeen(), monitor_->converts(), monitor_->lastKeyNote()};
    StatusSnapshot snapshot = currentStatusSnapshot(now.ready, now.running, now.live(), monitorStatus);
    snapshot.pid = options_.processId;
    snapshot.time = roles_.wallClock.now();
    writeStatusFile(snapshot);
}

StatusIconState ShellController::iconState(const Health& now) const {
    StatusIconState state;
    state.live = now.live();
    state.imeBlocked = state.live && monitor_ && monitor_->imeBlocked();
    state.badge = badgeLabel(state.live, state.imeBlocked);
    state.drawing = menuBarIcon(state.live);
    return state;
}

void ShellController::updateStatusIcon(const Health& now) {
    const StatusIconState state = iconState(now);
    // Installed ones are told only of changes; without one (no tray yet) every pulse asks again,
    // so an icon appears once a tray does.
    if (hasStatusIcon_ && shownIcon_ == state) return;
    hasStatusIcon_ = view_.showStatusIcon(state);
    shownIcon_ = hasStatusIcon_ ? std::optional<StatusIconState>(state) : std::nullopt;
}

// Windows

void ShellController::showStatusPanel(PanelPlacement placement) {
    refreshModel(health());
    statusPanelPlacement_ = hasStatusIcon_ ? placement : PanelPlacement::centred;
    view_.showStatusPanel(*statusPanelPlacement_);
}

void ShellController::hideStatusPanel() {
    if (!statusPanelPlacement_) return;
    view_.hideStatusPanel();
    statusPanelPlacement_.reset();
}

void ShellController::statusIconActivated() {
    // A click hides the panel shown at the icon; one shown elsewhere (a second start, the preview)
    // moves to the icon, as if it had not been up.
    if (statusPanelPlacement_ == PanelPlacement::nearStatusIcon) {
        hideStatusPanel();
    } else {
        showStatusPanel(PanelPlacement::nearStatusIcon);
    }
}

void ShellController::statusPanelClosed() { hideStatusPanel(); }

void ShellController::showOnboarding() {
    if (onboardingDismissed_ || didPresentOnboardingThisLaunch_) return;
    didPresentOnboardingThisLaunch_ = true;
    const platform::Readiness readiness = roles_.monitor.readiness.check();
    const bool running = monitor_ && monitor_->isRunning();
    // What the desktop lacks; when it lacks nothing blocking but the keys are still not watched,
    // that; while running, the running message or what limits it (a Wayland session).
    const OnboardingContent content =
        readiness.canRun() && !running ? stoppedMonitorOnboarding() : readinessOnboarding(readiness);
    view_.showOnboarding(content);
    onboardingVisible_ = true;
}

void ShellController::hideOnboarding() {
    if (!onboardingVisible_) return;
    view_.hideOnboarding();
    onboardingVisible_ = false;
}

void ShellController::dismissOnboarding() {
    onboardingDismissed_ = true;
    const bool wasVisible = onboardingVisible_;
    hideOnboarding();
    // Without a status icon the panel is the way to the program's commands.
    if (wasVisible && !hasStatusIcon_ && pulseTimer_) showStatusPanel(PanelPlacement::centred);
}

void ShellController::forceShowOnboarding() {
    onboardingDismissed_ = false;
    didPresentOnboardingThisLaunch_ = false;
    showOnboarding();
}

void ShellController::onboardingChosen(OnboardingAction action) {
    switch (action) {
        case OnboardingAction::dismissOnboarding: return dismissOnboarding();
    }
}

}  // namespace tolva::app
