/*
 * Copies the shell's state into the published fields and runs the timed clearing of the feedback
 * text. Both store a field first and notify right after, one property at a time. An observer
 * called during refresh can therefore still see old values in the fields that come later.
 */
#include "app/model/app_model.h"

#include "app/model/settings_store.h"
#include "app/monitor/event_monitor.h"

namespace tolva::app {

std::shared_ptr<AppModel> AppModel::make(platform::MainLoop& loop) {
    return std::make_shared<AppModel>(Passkey{}, loop);
}

AppModel::AppModel(Passkey, platform::MainLoop& loop) : loop_(loop) {}

void AppModel::refresh(const ShellState& state) {
    const EventMonitor* monitor = state.monitor;
    publish(isTrusted_, state.ready, AppModelProperty::isTrusted);
    publish(isTapRunning_, monitor != nullptr && monitor->isRunning(), AppModelProperty::isTapRunning);
    // Derived from the two fields published just above, so it has to follow them; earlier it would
    // combine stale values.
    publish(isLive_, isTrusted_ && isTapRunning_, AppModelProperty::isLive);
    publish(imeBlocked_, monitor != nullptr && monitor->imeBlocked(), AppModelProperty::imeBlocked);
    publish(canUndo_, monitor != nullptr && monitor->canUndo(), AppModelProperty::canUndo);
    if (state.settings != nullptr) {
        const SettingsStore& settings = *state.settings;
        publish(autoConvert_, settings.autoConvert(), AppModelProperty::autoConvert);
        publish(pauseOnIdle_, settings.pauseOnIdle(), AppModelProperty::pauseOnIdle);
        publish(pauseSeconds_, settings.pauseSeconds(), AppModelProperty::pauseSeconds);
        publish(switchToChineseIME_, settings.switchToChineseIME(), AppModelProperty::switchToChineseIME);
    }
    publish(openAtLogin_, state.openAtLogin, AppModelProperty::openAtLogin);
}

void AppModel::showFeedback(std::string text, bool error) {
    const std::uint64_t call = ++feedbackCalls_;
    feedbackWork_ = call;  // replaces, and so cancels, any earlier clearing
    publish(feedback_, std::optional<std::string>(std::move(text)), AppModelProperty::feedback);
    publish(feedbackIsError_, error, AppModelProperty::feedbackIsError);
    // The weak pointer keeps a pending timer from extending the model's life. The call number
    // makes a clearing act only for its own text: if call 2 has replaced call 1, the clearing of
    // call 1 finds 2 and returns.
    auto clear = [weakModel = weak_from_this(), call] {
        auto model = weakModel.lock();
        if (!model || model->feedbackWork_ != call) return;
        // Reset before publishing, so an observer told of the cleared text already sees no pending
        // clearing.
        model->feedbackWork_.reset();
        model->publish(model->feedback_, std::optional<std::string>(), AppModelProperty::feedback);
    };
    // Replacing the handle cancels the earlier clearing.
    feedbackTimer_ = loop_.after(kFeedbackSeconds, std::move(clear));
}

}  // namespace tolva::app
