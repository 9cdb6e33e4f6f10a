/*
 * Carries out the user's commands and builds the Dock menu. The two perform overloads route a
 * command or a menu item to its method. Settings kept in the store are written there before the
 * model is updated, and feedback comes last. The toggles read the store and pass the opposite
 * value to the same apply methods, so the menu and the windows share one path. Conversion and undo
 * go through the monitor, which may be null, and the model's undo flag is then read back from it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "app/monitor/event_monitor.h"
#include "app/shell/app_delegate.h"

namespace tolva::app {

void AppDelegate::applyAutoConvert(bool on) {
    settings_.setBool(SettingsStore::kAutoConvertKey, on);
    model_->setAutoConvert(on);
    model_->showFeedback(on ? "已開啟雙空白轉換" : "已關閉雙空白轉換", false);
}

void AppDelegate::applyPauseOnIdle(bool on) {
    settings_.setBool(SettingsStore::kPauseOnIdleKey, on);
    model_->setPauseOnIdle(on);
    scheduleFitStatusPanel();
    // The length is read from the store for the text: a stored 0.7 gives "停頓轉換：開（0.7 秒）".
    model_->showFeedback(
        on ? "停頓轉換：開（" + SettingsStore::formatPauseSeconds(settings_.pauseSeconds()) + "）" : "已關閉停頓轉換",
        false);
}

void AppDelegate::applyPauseSeconds(double seconds) {
    // Setting writes store what they are given, so the minimum is applied here: 0.3 is stored as
    // 0.5. The value is then read back, so the model and the text show what later reads will
    // return.
    settings_.setDouble(SettingsStore::kPauseSecondsKey, SettingsStore::clampPauseSeconds(seconds));
    const double stored = settings_.pauseSeconds();
    model_->setPauseSeconds(stored);
    // Choosing a length also turns the pause conversion on, since the length has no effect while
    // it is off. If it is already on, the flag is not written again.
    if (!settings_.pauseOnIdle()) {
        settings_.setBool(SettingsStore::kPauseOnIdleKey, true);
        model_->setPauseOnIdle(true);
    }
    scheduleFitStatusPanel();
    model_->showFeedback("停頓 " + SettingsStore::formatPauseSeconds(stored) + " 後自動轉", false);
}

void AppDelegate::applySwitchToChineseIME(bool on) {
    settings_.setBool(SettingsStore::kSwitchToChineseIMEKey, on);
    model_->setSwitchToChineseIME(on);
    model_->showFeedback(on ? "轉完後會切中文輸入法" : "轉完後不切輸入法", false);
}

void AppDelegate::applyOpenAtLogin(bool enable) {
    platform::LoginItemService& loginItems = services_.loginItems;
    const bool enabled = loginItems.status() == platform::LoginItemStatus::enabled;
    // Stays at its default value when the request matches the current state, so neither service
    // call is made and the outcome rests on what a default change reports.
    platform::LoginItemChange change;
    if (enable && !enabled) {
        change = loginItems.registerItem();
    } else if (!enable && enabled) {
        change = loginItems.unregisterItem();
    }
    // The model shows the status as it really is afterwards, whatever happened.
    const bool enabledNow = loginItems.status() == platform::LoginItemStatus::enabled;
    model_->setOpenAtLogin(enabledNow);
    if (change.succeeded()) {
        // The wording follows the status read back, not the request, so it matches the switch the
        // model now shows.
        model_->showFeedback(enabledNow ? "已開啟登入時啟動" : "已關閉登入時啟動", false);
        return;
    }
    model_->showFeedback("無法改登入時啟動", true);
    // The description is dereferenced unchecked, which relies on a change that did not succeed
    // carrying one.
    services_.alerts.runModal({"沒辦法改登入時啟動", *change.errorDescription}, {});
}

void AppDelegate::convertNow() {
    if (monitor_) monitor_->convertNow();
    // Read after the conversion, since that may have created something to undo; without a monitor
    // the flag is cleared.
    model_->setCanUndo(monitor_ ? monitor_->canUndo() : false);
    model_->showFeedback("已送出手動轉換", false);
}

void AppDelegate::undoNow() {
    // Tested afresh, because the model's flag may be older than the monitor's state and the button
    // may still look enabled.
    if (!monitor_ || !monitor_->canUndo()) {
        model_->showFeedback("目前沒有可還原的轉換", true);
        return;
    }
    const bool undone = monitor_->undoNow();
    // Updated before the result is judged, so a refused undo also corrects the model's flag.
    model_->setCanUndo(monitor_->canUndo());
    if (!undone) {
        model_->showFeedback("目前沒有可還原的轉換", true);
        return;
    }
    model_->showFeedback("已還原上一筆", false);
}

void AppDelegate::excludeFront() {
    const auto front = services_.desktop.workspace.frontmostApplication();
    // An application without a bundle identifier cannot be listed, as the exclusion list holds
    // identifiers only.
    if (!front || !front->bundleIdentifier) return;
    // A missing list reads as empty, so the first exclusion creates it.
    auto excluded =
        settings_.defaults().stringArray(SettingsStore::kExcludedBundleIDsKey).value_or(std::vector<std::string>{});
    // Keeps each identifier from being added twice; the list is left unwritten in that case.
    if (std::find(excluded.begin(), excluded.end(), *front->bundleIdentifier) != excluded.end()) return;
    excluded.push_back(*front->bundleIdentifier);
    settings_.setStringArray(SettingsStore::kExcludedBundleIDsKey, excluded);
}

void AppDelegate::editExclusions() {
    // Created on first use and kept, so later calls show the same editor again.
    if (!exclusions_) {
        exclusions_ = std::make_unique<ExclusionEditor>(
            settings_, ExclusionEditor::Services{services_.desktop.workspace, services_.application});
    }
    exclusions_->show();
}

void AppDelegate::toggleLogin() {
    // Decides from the service's live status, not the model, and any status other than enabled
    // counts as off.
    applyOpenAtLogin(services_.loginItems.status() != platform::LoginItemStatus::enabled);
}

void AppDelegate::quit() { services_.application.terminate(); }

void AppDelegate::openSettingsWindow() {
    hideStatusPanel();
    // The refresh comes before the window is marked visible, so observers told by windowsChanged
    // find current values in the model.
    model_->refresh(monitor_.get());
    services_.application.activate(platform::ActivationOptions::ignoringOtherApps);
    if (!settingsWindow_) settingsWindow_.emplace();
    settingsWindow_->visible = true;
    settingsWindow_->key = true;
    windowsChanged();
}

// Each command uses only the argument it needs: applyPauseSeconds takes `seconds`, the switches
// take `on`, and the rest ignore both.
void AppDelegate::perform(ShellCommand command, bool on, double seconds) {
    switch (command) {
        case ShellCommand::applyAutoConvert: return applyAutoConvert(on);
        case ShellCommand::applyPauseOnIdle: return applyPauseOnIdle(on);
        case ShellCommand::applyPauseSeconds: return applyPauseSeconds(seconds);
        case ShellCommand::applySwitchToChineseIME: return applySwitchToChineseIME(on);
        case ShellCommand::applyOpenAtLogin: return applyOpenAtLogin(on);
        case ShellCommand::convertNow: return convertNow();
        case ShellCommand::undoNow: return undoNow();
        case ShellCommand::openAccessibility: return openAccessibility();
        case ShellCommand::openSettingsWindow: return openSettingsWindow();
        case ShellCommand::editExclusions: return editExclusions();
        case ShellCommand::quit: return quit();
    }
}

// The Dock menu

Menu AppDelegate::buildMenu() {
    // Gathers everything the menu depends on into one value at the moment of opening, so
    // buildDockMenu needs no access to the delegate or its services.
    DockMenuState state;
    state.autoConvert = settings_.autoConvert();
    state.pauseOnIdle = settings_.pauseOnIdle();
    state.pauseSeconds = settings_.pauseSeconds();
    state.switchToChineseIME = settings_.switchToChineseIME();
    state.trusted = isTrusted();
    state.hasMonitor = monitor_ != nullptr;
    // A null monitor gives false here and for canUndo, while hasMonitor lets the menu tell that
    // case from a stopped tap.
    state.tapRunning = monitor_ && monitor_->isRunning();
    state.canUndo = monitor_ && monitor_->canUndo();
    state.frontmostApplication = services_.desktop.workspace.frontmostApplication();
    state.loginItemStatus = services_.loginItems.status();
    return buildDockMenu(state);
}

void AppDelegate::perform(const MenuItem& item) {
    switch (item.action) {
        case MenuAction::none: return;
        case MenuAction::toggleAuto: return toggleAuto();
        case MenuAction::togglePauseOnIdle: return togglePauseOnIdle();
        case MenuAction::selectPauseSeconds: return selectPauseSeconds(item);
        case MenuAction::toggleSwitchToChineseIME: return toggleSwitchToChineseIME();
        case MenuAction::convertNow: return convertNow();
        case MenuAction::undoNow: return undoNow();
        case MenuAction::excludeFront: return excludeFront();
        case MenuAction::editExclusions: return editExclusions();
        case MenuAction::toggleLogin: return toggleLogin();
        case MenuAction::openAccessibility: return openAccessibility();
        case MenuAction::forceShowOnboarding: return forceShowOnboarding();
        case MenuAction::quit: return quit();
    }
}

// The present value comes from the store, so a change made elsewhere since the menu was built is
// the one that gets flipped.
void AppDelegate::toggleAuto() { applyAutoConvert(!settings_.autoConvert()); }

void AppDelegate::togglePauseOnIdle() { applyPauseOnIdle(!settings_.pauseOnIdle()); }

void AppDelegate::toggleSwitchToChineseIME() { applySwitchToChineseIME(!settings_.switchToChineseIME()); }

void AppDelegate::selectPauseSeconds(const MenuItem& item) {
    // The item carries its length in seconds; one without a value is ignored, so no length is made
    // up.
    if (item.representedObject) applyPauseSeconds(*item.representedObject);
}

}  // namespace tolva::app
