/*
 * Publishes a feedback message with its error flag and clears the message after a delay, unless a
 * newer one has replaced it.
 */
#include "app/app_model.h"

namespace tolva::app {

std::shared_ptr<AppModel> AppModel::make(Services services) { return std::make_shared<AppModel>(Passkey{}, services); }

AppModel::AppModel(Passkey, Services services) : services_(services) {}

void AppModel::showFeedback(std::string text, bool error) {
    const std::uint64_t call = ++feedbackCalls_;
    feedbackWork_ = call;  // replaces, and so cancels, any earlier clearing
    publish(feedback_, std::optional<std::string>(std::move(text)), AppModelProperty::feedback);
    publish(feedbackIsError_, error, AppModelProperty::feedbackIsError);
    // The job holds a weak pointer, so a pending clearing does not keep the model alive; if call 2
    // came before job 1 ran, job 1 finds 2 and leaves the text.
    services_.mainQueue.asyncAfter(kFeedbackSeconds, [weakModel = weak_from_this(), call] {
        auto model = weakModel.lock();
        if (!model || model->feedbackWork_ != call) return;
        model->feedbackWork_.reset();
        model->publish(model->feedback_, std::optional<std::string>(), AppModelProperty::feedback);
    });
}

}  // namespace tolva::app
