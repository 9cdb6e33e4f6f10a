#pragma once

#include <QWidget>
#include <functional>

#include "app/shell/onboarding.h"

class QLabel;
class QPushButton;

namespace tolva::qt {

// The onboarding window "Tolva": what is missing for Tolva to work and how to fix it, in one or
// two wrapped lines, with the first button at the right (answering Return) and the second, when
// there is one, left of it. It comes up without taking the focus from the application the user is
// typing in. Closing it, or Escape, counts as the second button ("稍後"), or as the first when it
// is alone.
class OnboardingWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 220;

    using ActionSink = std::function<void(app::OnboardingAction action)>;

    explicit OnboardingWindow(ActionSink actions, QWidget* parent = nullptr);

    void setContent(const app::OnboardingContent& content);
    const app::OnboardingContent& content() const { return content_; }
    // Centres the window on the primary screen and shows it without activating it.
    void present();

    QLabel* message() const { return message_; }
    QPushButton* firstButton() const { return first_; }
    QPushButton* secondButton() const { return second_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ActionSink actions_;
    app::OnboardingContent content_;
    QLabel* message_;
    QPushButton* first_;
    QPushButton* second_;
};

}  // namespace tolva::qt
