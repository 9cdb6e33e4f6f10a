/*
 * Runs the application from launch to shutdown. The first launch callback looks for another
 * instance; the second quits, reports an engine failure, or builds the monitor, the pulse timer
 * and the status item in that order. From then on the pulse rereads the permission and the tap
 * state and passes them to the badge, the status file, the model and the icon. The status item and
 * the panel are plain state records here, and windowsChanged tells observers that they changed.
 */
#include "app/shell/app_delegate.h"

#include <algorithm>

#include "app/diagnostics/status_file.h"
#include "app/model/own_application.h"
#include "app/monitor/converter.h"
#include "app/monitor/event_monitor.h"

namespace tolva::app {

std::shared_ptr<AppDelegate> AppDelegate::make(platform::ShellServices services, std::shared_ptr<AppModel> model,
                                               EngineLoader loadEngine) {
    // The private Passkey keeps outside code from calling the public constructor, so a delegate is
    // owned by a shared_ptr and weak_from_this works.
    return std::make_shared<AppDelegate>(Passkey{}, services, std::move(model), std::move(loadEngine));
}

// An empty loader is replaced by loadEmbeddedEngine, so loadEngine_ can be called without a check.
AppDelegate::AppDelegate(Passkey, platform::ShellServices services, std::shared_ptr<AppModel> model,
                         EngineLoader loadEngine)
    : services_(services),
      model_(std::move(model)),
      loadEngine_(loadEngine ? std::move(loadEngine) : EngineLoader(&AppDelegate::loadEmbeddedEngine)),
      settings_(services.preferences) {}

// Defined here because the header only forward-declares EventMonitor, and unique_ptr needs the
// complete type to delete it.
AppDelegate::~AppDelegate() = default;

std::variant<std::shared_ptr<const Engine>, Engine::Error> AppDelegate::loadEmbeddedEngine() {
    auto loaded = Engine::load();
    if (auto* error = std::get_if<Engine::Error>(&loaded)) return *error;
    // The variant is rebuilt by hand because its shared_ptr gains a const on the way out.
    return std::shared_ptr<const Engine>(std::get<std::shared_ptr<Engine>>(std::move(loaded)));
}

bool AppDelegate::isTrusted() const { return services_.desktop.accessibility.isProcessTrusted(); }

// Permission alone is not enough: the monitor must exist and its tap must be running too.
bool AppDelegate::isLive() const { return isTrusted() && monitor_ && monitor_->isRunning(); }

// Start-up

void AppDelegate::applicationWillFinishLaunching() {
    model_->setApp(weak_from_this());
    auto others = services_.runningApplications.runningApplications(kOwnApplicationIdentifier);
    const auto ownPid = services_.application.processIdentifier();
    // The list can include this process itself, so its own pid is removed before the list is
    // judged.
    std::erase_if(others,
                  [ownPid](const platform::RunningApplication& other) { return other.processIdentifier == ownPid; });
    if (others.empty()) {
        services_.application.setActivationPolicy(platform::ActivationPolicy::regular);
        return;
    }
    // Only noted here; the process ends in applicationDidFinishLaunching, before an engine or
    // monitor is created. The running instance is brought forward first.
    isDuplicateInstance_ = true;
    services_.runningApplications.activate(others.front(), platform::ActivationOptions::none);
}

void AppDelegate::applicationDidFinishLaunching() {
    if (isDuplicateInstance_) {
        services_.application.terminate();
        return;
    }
    auto loaded = loadEngine_();
    if (auto* error = std::get_if<Engine::Error>(&loaded)) {
        platform::Application& application = services_.application;
        // Termination hangs on the alert's callback, and the early return leaves the monitor, the
        // timer and the status item uncreated.
        services_.alerts.runModal({"Tolva 讀不到詞庫", "請重新安裝。" + error->description()},
                                  [&application] { application.terminate(); });
        return;
    }
    bootstrapLoginItemIfNeeded();
    startMonitor(std::get<std::shared_ptr<const Engine>>(std::move(loaded)));
    services_.application.setActivationPolicy(platform::ActivationPolicy::regular);
    applyBadge(isTrusted() && monitor_ && monitor_->isRunning(), false);

    // The timer is owned by this object, so a strong capture would form a cycle and keep the
    // delegate alive; the weak one makes a late tick do nothing.
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    pulseTimer_ = std::make_unique<RepeatingTimer>(services_.desktop.mainQueue, kPulseSeconds, [weakSelf] {
        if (auto self = weakSelf.lock()) self->pulseUI();
    });

    // Does by hand what the first pulse would do, so the status file and the model are filled
    // before the status item is installed and takes its icon from the model.
    const bool trusted = isTrusted();
    const bool tapUp = monitor_ && monitor_->ensureRunning();
    const bool live = trusted && tapUp;
    writeStatus(trusted, tapUp, live);
    model_->refresh(monitor_.get());
    installStatusItem();

    const auto arguments = services_.application.arguments();
    if (std::find(arguments.begin(), arguments.end(), kPreviewPanelArgument) != arguments.end()) {
        // The delay lets launch finish first: the onboarding decided below may be showing by then,
        // and it is hidden before the panel appears.
        services_.desktop.mainQueue.asyncAfter(kPreviewDelaySeconds, [weakSelf] {
            auto self = weakSelf.lock();
            if (!self) return;
            self->hideOnboarding();
            self->showStatusPanel(true);
        });
    }

    if (live) {
        settings_.setBool(SettingsStore::kDidPromptAccessibilityKey, true);
    } else {
        // The settings are opened only when permission is lacking and the prompt flag is still
        // unset. With permission granted but the tap down, onboarding appears without them.
        const bool didPrompt = settings_.defaults().boolValue(SettingsStore::kDidPromptAccessibilityKey);
        showOnboarding(!trusted && !didPrompt);
    }
}

void AppDelegate::startMonitor(std::shared_ptr<const Engine> engine) {
    // Without monitor services monitor_ stays null, which is why its other users in this class
    // test it or pass the null on to the model.
    if (services_.monitor == nullptr) return;
    // The monitor follows the focused application and switches input methods through its roles.
    monitor_ = std::make_unique<EventMonitor>(engineConverter(std::move(engine)), settings_, *services_.monitor);
    platform::RunningApplications& running = services_.runningApplications;
    // The lambda holds a reference to the running-applications service, not to the delegate, so
    // that service must outlive the monitor.
    monitor_->setApplicationActivator([&running](const platform::FocusedApplication& application) {
        const platform::RunningApplication target{application.identifier, application.name, application.processId};
        return running.activate(target, platform::ActivationOptions::ignoringOtherApps);
    });
    monitor_->ensureRunning();
}

void AppDelegate::bootstrapLoginItemIfNeeded() {
    if (settings_.defaults().boolValue(SettingsStore::kDidBootstrapLoginItemKey)) return;
    // Stored before the attempt: a failed registration is not retried at the next launch.
    settings_.setBool(SettingsStore::kDidBootstrapLoginItemKey, true);
    // An item that is already enabled needs no registration, but the flag set above still marks
    // the step as done.
    if (services_.loginItems.status() == platform::LoginItemStatus::enabled) return;
    const platform::LoginItemChange change = services_.loginItems.registerItem();
    if (!change.succeeded()) {
        services_.systemLog.log("Tolva: login item register failed: " + *change.errorDescription);
    }
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
    installStatusItem();
    services_.application.activate(platform::ActivationOptions::ignoringOtherApps);
    showStatusPanel(true);
    return true;
}

// Shut-down

void AppDelegate::applicationWillTerminate() {
    // The timer goes first, so that no pulse can call ensureRunning on the monitor stopped at the
    // end.
    if (pulseTimer_) {
        pulseTimer_->invalidate();
        pulseTimer_.reset();
    }
    // (The panel's outside-click monitor belongs to the window toolkit; there is none to remove here.)
    hideStatusPanel();
    if (statusItem_) {
        statusItem_.reset();
        windowsChanged();
    }
    if (monitor_) monitor_->stop();
}

// The status refresher

void AppDelegate::pulseUI() {
    // Edits of the settings by another process are seen from this pulse on.
    settings_.reload();
    if (monitor_) monitor_->pulse();
    // Permission and tap state are read once and reused below, so the badge and the status file
    // agree within one pulse.
    const bool trusted = isTrusted();
    const bool tapUp = monitor_ ? monitor_->ensureRunning() : false;
    const bool live = trusted && tapUp;
    const bool ime = monitor_ ? monitor_->imeBlocked() : false;
    applyBadge(live, ime);
    writeStatus(trusted, tapUp, live);
    model_->refresh(monitor_.get());
    updateStatusItemIcon();
    // Going live at any pulse, for example after permission is granted while the program runs,
    // records the prompt as done and closes a visible onboarding panel.
    if (live) {
        settings_.setBool(SettingsStore::kDidPromptAccessibilityKey, true);
        if (onboarding_ && onboarding_->visible) hideOnboarding();
    }
}

void AppDelegate::applyBadge(bool live, bool ime) {
    auto badge = badgeLabel(live, ime);
    // The pulse comes four times a second, so the Dock is touched only when the label differs from
    // the last one. Since lastBadge_ starts empty, a first empty label sets nothing.
    if (badge == lastBadge_) return;
    lastBadge_ = badge;
    services_.application.setDockBadge(badge);
}

void AppDelegate::writeStatus(bool trusted, bool tapUp, bool live) {
    std::optional<MonitorStatus> monitorStatus;
    // With no monitor the snapshot gets an empty optional, which differs from a monitor that has
    // counted zero keys.
    if (monitor_) monitorStatus = MonitorStatus{monitor_->keysSeen(), monitor_->converts(), monitor_->lastKeyNote()};
    StatusSnapshot snapshot = currentStatusSnapshot(trusted, tapUp, live, monitorStatus);
    snapshot.pid = services_.application.processIdentifier();
    snapshot.time = services_.wallClock.now();
    writeStatusFile(snapshot);
}

// The status item and the status panel

void AppDelegate::installStatusItem() {
    // Makes repeated calls harmless, as on every reopen: an existing item is kept and not
    // replaced.
    if (statusItem_) return;
    statusItem_.emplace();
    updateStatusItemIcon();
}

void AppDelegate::updateStatusItemIcon() {
    if (!statusItem_) return;
    // The icon follows the model's flag, not the monitor, so callers refresh the model before they
    // call this.
    statusItem_->icon = menuBarIcon(model_->isLive());
    windowsChanged();
}

void AppDelegate::toggleStatusPanel() {
    if (!statusPanel_ || !statusPanel_->visible) {
        showStatusPanel(false);
    } else {
        hideStatusPanel();
    }
}

void AppDelegate::showStatusPanel(bool preview) {
    // Refreshing before the content is counted as built lets the panel open on current values.
    model_->refresh(monitor_.get());
    updateStatusItemIcon();
    if (!statusPanel_) statusPanel_.emplace();
    ++statusPanel_->contentBuilds;
    fitStatusPanelToContent(false);
    // With no status item there is nothing to place the panel under, so it falls back to the
    // preview placement.
    statusPanel_->previewPlacement = preview || !statusItem_;
    statusPanel_->visible = true;
    statusPanel_->key = true;
    windowsChanged();
    scheduleFitStatusPanel();
}

void AppDelegate::hideStatusPanel() {
    if (!statusPanel_ || !statusPanel_->visible) return;
    // The record is kept and only its flags change, so the build and fit counters carry on at the
    // next showing.
    statusPanel_->visible = false;
    statusPanel_->key = false;
    windowsChanged();
}

bool AppDelegate::windowShouldClose() {
    hideStatusPanel();
    return false;
}

void AppDelegate::fitStatusPanelToContent(bool keepTopEdge) {
    if (!statusPanel_) return;
    ++statusPanel_->fits;
    // Counted within fits, not beside it: one showing adds one plain fit, then two that keep the
    // top edge once the scheduled calls have run.
    if (keepTopEdge) ++statusPanel_->fitsKeepingTopEdge;
    windowsChanged();
}

// Fits twice, on the next turn of the main queue and again 0.05 s later. Both captures are weak,
// so a delegate destroyed in between is skipped.
void AppDelegate::scheduleFitStatusPanel() {
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    services_.desktop.mainQueue.async([weakSelf] {
        if (auto self = weakSelf.lock()) self->fitStatusPanelToContent(true);
    });
    services_.desktop.mainQueue.asyncAfter(kSecondFitDelaySeconds, [weakSelf] {
        if (auto self = weakSelf.lock()) self->fitStatusPanelToContent(true);
    });
}

}  // namespace tolva::app
