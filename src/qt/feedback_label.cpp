/*
 * Shows the model's current feedback, or hides the label when there is none. The normal colour is
 * saved at construction, before showFeedback first changes the palette, so it can be restored
 * after an error.
 */
#include "qt/feedback_label.h"

namespace tolva::qt {

FeedbackLabel::FeedbackLabel(QWidget* parent)
    : QLabel(parent), secondary_(palette().color(QPalette::Disabled, QPalette::WindowText)) {
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    hide();
}

void FeedbackLabel::showFeedback(const app::AppModel& model) {
    const auto& feedback = model.feedback();
    if (!feedback) {
        clear();
        hide();
        return;
    }
    QPalette colors = palette();
    // Set on every showing, so red from an earlier error does not linger.
    colors.setColor(QPalette::WindowText, model.feedbackIsError() ? QColor(0xc6, 0x28, 0x28) : secondary_);
    setPalette(colors);
    setText(QString::fromStdString(*feedback));
    show();
}

}  // namespace tolva::qt
