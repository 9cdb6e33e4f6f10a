/*
 * Carries out the user's commands, whether they come from the status menu as a MenuItem or from
 * the panel and settings window as a ShellCommand; both perform() overloads dispatch to the same
 * methods. A setting command writes settings_ first, then copies the value into the model that the
 * views show, then gives feedback. Converting and undoing go to the monitor, which is null until
 * start() has loaded the engine, so those paths check it. The menu is built from the settings, the
 * monitor and the desktop roles directly, not from the model.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "app/monitor/event_monitor.h"
#include "app/shell/shell_controller.h"

namespace tolva::app {

void ShellController::applyAutoConvert(bool on) {
    settings_.setBool(SettingsStore::kAutoConvertKey, on);
    model_->setAutoConvert(on);
    model_->showFeedback(on ? "已開啟雙空白轉換" : "已關閉雙空白轉換", false);
}

void ShellController::applyPauseOnIdle(bool on) {
    settings_.setBool(SettingsStore::kPauseOnIdleKey, on);
    model_->setPauseOnIdle(on);
    model_->showFeedback(on ? std::string("停頓轉換：開（")
                                  .append(SettingsStore::formatPauseSeconds(settings_.pauseSeconds()))
                                  .append("）")
                            : std::string("已關閉停頓轉換"),
                         false);
}

// Choosing a length also turns the pause switch on. With the switch off, one call therefore writes
// two settings and updates both in the model; with it on, only the length changes.
void ShellController::applyPauseSeconds(double seconds) {
    settings_.setDouble(SettingsStore::kPauseSecondsKey, SettingsStore::clampPauseSeconds(seconds));
    // Read back after clamping, so the model and the message show the length in force, which can
    // differ from the one requested.
    const double stored = settings_.pauseSeconds();
    model_->setPauseSeconds(stored);
    if (!settings_.pauseOnIdle()) {
        settings_.setBool(SettingsStore::kPauseOnIdleKey, true);
        model_->setPauseOnIdle(true);
    }
    model_->showFeedback(std::string("停頓 ").append(SettingsStore::formatPauseSeconds(stored)).append(" 後自動轉"),
                         false);
}

void ShellController::applySwitchToChineseIME(bool on) {
    settings_.setBool(SettingsStore::kSwitchToChineseIMEKey, on);
    model_->setSwitchToChineseIME(on);
    model_->showFeedback(on ? "轉完後會切中文輸入法" : "轉完後不切輸入法", false);
}

// Autostart is called only when the requested state differs from the current one. Asking to enable
// it while it is already enabled leaves `change` as constructed, and the feedback then reports the
// state found.
void ShellController::applyOpenAtLogin(bool enable) {
    platform::Autostart& autostart = roles_.autostart;
    const bool enabled = autostart.isEnabled();
    platform::AutostartChange change;
    if (enable && !enabled) {
        change = autostart.enable();
    } else if (!enable && enabled) {
        change = autostart.disable();
    }
    // The model shows the state as it really is afterwards, whatever happened.
    const bool enabledNow = autostart.isEnabled();
    model_->setOpenAtLogin(enabledNow);
    if (change.succeeded()) {
        model_->showFeedback(enabledNow ? "已開啟登入時啟動" : "已關閉登入時啟動", false);
        return;
    }
    model_->showFeedback("無法改登入時啟動", true);
    view_.showAlert({"沒辦法改登入時啟動", *change.error}, {});
}

void ShellController::convertNow() {
    if (monitor_) monitor_->convertNow();
    model_->setCanUndo(monitor_ ? monitor_->canUndo() : false);
    // Reports that the request went out, not whether any text was converted.
    model_->showFeedback("已送出手動轉換", false);
}

void ShellController::undoNow() {
    if (!monitor_ || !monitor_->canUndo()) {
        model_->showFeedback("目前沒有可還原的轉換", true);
        return;
    }
    // The undo is typed on a later turn of the loop (once the converted application is back in
    // front, when this program's window is): the feedback follows what came of it.
    model_->showFeedback("正在還原上一筆…", false);
    // The callback runs later, so it checks monitor_ again and asks anew whether another undo is
    // possible. Its message replaces the progress message shown above.
    const bool started = monitor_->undoNow([this](bool typed) {
        model_->setCanUndo(monitor_ != nullptr && monitor_->canUndo());
        model_->showFeedback(typed ? "已還原上一筆" : "無法還原上一筆", !typed);
    });
    // Updated at once as well, so the undo controls do not wait for the callback.
    model_->setCanUndo(monitor_->canUndo());
    if (!started) model_->showFeedback("目前沒有可還原的轉換", true);
}

// Takes the application that has the focus at the time of the call, unlike the editor, which
// offers lastOtherApplication_. A missing list counts as empty, and an identifier already in it
// leaves the setting unwritten.
void ShellController::excludeFront() {
    const auto focused = roles_.monitor.focus.focusedApplication();
    if (!focused || focused->identifier.empty()) return;
    auto excluded =
        settings_.defaults().stringArray(SettingsStore::kExcludedBundleIDsKey).value_or(std::vector<std::string>{});
    if (std::find(excluded.begin(), excluded.end(), focused->identifier) != excluded.end()) return;
    excluded.push_back(focused->identifier);
    settings_.setStringArray(SettingsStore::kExcludedBundleIDsKey, excluded);
}

void ShellController::editExclusions() {
    if (!exclusions_) {
        // Made on first use and kept, so the observer is registered once. The lambda reads
        // lastOtherApplication_ whenever the editor asks, so a later change of focus is picked up.
        exclusions_ = std::make_unique<ExclusionEditor>(settings_, [this] { return lastOtherApplication_; });
        exclusionsSubscription_ = exclusions_->observe([this] {
            // Saving closes the editor; its window goes with it.
            if (!exclusions_->isVisible()) view_.hideExclusionEditor();
        });
    }
    exclusions_->show();
    view_.showExclusionEditor(*exclusions_);
}

void ShellController::exclusionEditorClosed() {
    // Only the editor's state is closed here; the observer set up in editExclusions() hides the
    // window once the editor is no longer visible.
    if (exclusions_) exclusions_->close();
}

void ShellController::toggleLogin() { applyOpenAtLogin(!roles_.autostart.isEnabled()); }

void ShellController::quit() {
    // Comes before the loop is told to quit, so the timers, windows, monitor and instance claim
    // are released first.
    shutDown();
    roles_.monitor.loop.quit();
}

void ShellController::openSettingsWindow() {
    hideStatusPanel();
    // The window draws its contents from the model, so the model is brought up to date first
    // instead of waiting for the next pulse.
    refreshModel(health());
    view_.showSettingsWindow();
}

// `on` is read only by the switches and `seconds` only by the pause length; the other commands
// ignore both.
void ShellController::perform(ShellCommand command, bool on, double seconds) {
    switch (command) {
        case ShellCommand::applyAutoConvert: return applyAutoConvert(on);
        case ShellCommand::applyPauseOnIdle: return applyPauseOnIdle(on);
        case ShellCommand::applyPauseSeconds: return applyPauseSeconds(seconds);
        case ShellCommand::applySwitchToChineseIME: return applySwitchToChineseIME(on);
        case ShellCommand::applyOpenAtLogin: return applyOpenAtLogin(on);
        case ShellCommand::convertNow: return convertNow();
        case ShellCommand::undoNow: return undoNow();
        // The onboarding panel, again: whether the keys are watched, and if not, why.
        case ShellCommand::showExplanation: return forceShowOnboarding();
        case ShellCommand::openSettingsWindow: return openSettingsWindow();
        case ShellCommand::editExclusions: return editExclusions();
        case ShellCommand::quit: return quit();
    }
}

// The status menu

Menu ShellController::statusMenu() {
    StatusMenuState state;
    state.autoConvert = settings_.autoConvert();
    state.pauseOnIdle = settings_.pauseOnIdle();
    state.pauseSeconds = settings_.pauseSeconds();
    state.switchToChineseIME = settings_.switchToChineseIME();
    state.ready = roles_.monitor.readiness.check().canRun();
    state.hasMonitor = monitor_ != nullptr;
    // Only asks whether the monitor runs; health() would call ensureRunning() instead.
    state.running = monitor_ && monitor_->isRunning();
    state.canUndo = monitor_ && monitor_->canUndo();
    state.focusedApplication = roles_.monitor.focus.focusedApplication();
    state.openAtLogin = roles_.autostart.isEnabled();
    return buildStatusMenu(state);
}

// The toggles invert the setting as stored now, not as it was when the menu was built: if
// auto-convert is on at the click, applyAutoConvert(false) runs.
void ShellController::perform(const MenuItem& item) {
    switch (item.action) {
        case MenuAction::none: return;
        case MenuAction::toggleAuto: return applyAutoConvert(!settings_.autoConvert());
        case MenuAction::togglePauseOnIdle: return applyPauseOnIdle(!settings_.pauseOnIdle());
        case MenuAction::selectPauseSeconds:
            // The item carries the chosen length; without one the setting stays as it is.
            if (item.representedObject) applyPauseSeconds(*item.representedObject);
            return;
        case MenuAction::toggleSwitchToChineseIME: return applySwitchToChineseIME(!settings_.switchToChineseIME());
        case MenuAction::convertNow: return convertNow();
        case MenuAction::undoNow: return undoNow();
        case MenuAction::excludeFront: return excludeFront();
        case MenuAction::editExclusions: return editExclusions();
        case MenuAction::toggleLogin: return toggleLogin();
        case MenuAction::forceShowOnboarding: return forceShowOnboarding();
        case MenuAction::quit: return quit();
    }
}

}  // namespace tolva::app
