#pragma once

#include <QLabel>

#include "app/model/app_model.h"

namespace tolva::qt {

// The outcome of the last command, as the model holds it: the text in the secondary colour, or in
// red when it reports an error; hidden while there is none.
class FeedbackLabel final : public QLabel {
    Q_OBJECT

public:
    explicit FeedbackLabel(QWidget* parent = nullptr);

    void showFeedback(const app::AppModel& model);

private:
    QColor secondary_;
};

}  // namespace tolva::qt
