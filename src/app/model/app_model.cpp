#include "app/model/app_model.h"

#include "app/shell/app_delegate.h"
#include "app/monitor/event_monitor.h"

namespace tolva::app {

std::shared_ptr<AppModel> AppModel::make(Services services) { return std::make_shared<AppModel>(Passkey{}, services); }

AppModel::AppModel(Passkey, Services services) : services_(services) {}

void AppModel::refresh(const EventMonitor* monitor) {
    publish(isTrusted_, services_.accessibility.isProcessTrusted(), AppModelProperty::isTrusted);
    publish(isTapRunning_, monitor != nullptr && monitor->isRunning(), AppModelProperty::isTapRunning);
    publish(isLive_, isTrusted_ && isTapRunning_, AppModelProperty::isLive);
    publish(imeBlocked_, monitor != nullptr && monitor->imeBlocked(), AppModelProperty::imeBlocked);
    publish(canUndo_, monitor != nullptr && monitor->canUndo(), AppModelProperty::canUndo);
    if (auto delegate = app()) {
        const SettingsStore& settings = delegate->settings();
        publish(autoConvert_, settings.autoConvert(), AppModelProperty::autoConvert);
        publish(pauseOnIdle_, settings.pauseOnIdle(), AppModelProperty::pauseOnIdle);
        publish(pauseSeconds_, settings.pauseSeconds(), AppModelProperty::pauseSeconds);
        publish(switchToChineseIME_, settings.switchToChineseIME(), AppModelProperty::switchToChineseIME);
    }
    publish(openAtLogin_, services_.loginItems.status() == platform::LoginItemStatus::enabled,
            AppModelProperty::openAtLogin);
}

void AppModel::showFeedback(std::string text, bool error) {
    const std::uint64_t call = ++feedbackCalls_;
    feedbackWork_ = call;  // replaces, and so cancels, any earlier clearing
    publish(feedback_, std::optional<std::string>(std::move(text)), AppModelProperty::feedback);
    publish(feedbackIsError_, error, AppModelProperty::feedbackIsError);
    services_.mainQueue.asyncAfter(kFeedbackSeconds, [weakModel = weak_from_this(), call] {
        auto model = weakModel.lock();
        if (!model || model->feedbackWork_ != call) return;
        model->feedbackWork_.reset();
        model->publish(model->feedback_, std::optional<std::string>(), AppModelProperty::feedback);
    });
}

}  // namespace tolva::app
