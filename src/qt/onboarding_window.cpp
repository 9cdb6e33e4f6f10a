/*
 * Shows a message with one or two buttons and reports the user's choice through actions_. The
 * click handlers read content_ when they fire, so setContent can replace titles and actions
 * without reconnecting anything. Return becomes a click on the first button, and Escape becomes
 * close(), which ends in closeEvent like the title bar's button. Call setContent before present(),
 * which centres the window by the size it has then.
 */
#include "qt/onboarding_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace tolva::qt {

OnboardingWindow::OnboardingWindow(ActionSink actions, QWidget* parent)
    : QWidget(parent, Qt::Dialog),
      actions_(std::move(actions)),
      message_(new QLabel(this)),
      first_(new QPushButton(this)),
      second_(new QPushButton(this)) {
    setWindowTitle(QStringLiteral("Tolva"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumWidth(kWidth);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = message_->font();
    font.setPointSizeF(font.pointSizeF() * 1.1);
    message_->setFont(font);
    first_->setDefault(true);
    first_->setAutoDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(second_);
    buttons->addSpacing(8);
    buttons->addWidget(first_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 28, 20, 16);
    layout->addWidget(message_);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(first_, &QPushButton::clicked, this, [this] { actions_(content_.first.action); });
    connect(second_, &QPushButton::clicked, this, [this] { actions_(content_.second.action); });
}

void OnboardingWindow::setContent(const app::OnboardingContent& content) {
    content_ = content;
    message_->setText(QString::fromStdString(content.message));
    first_->setText(QString::fromStdString(content.first.title));
    second_->setText(QString::fromStdString(content.second.title));
    second_->setVisible(!content.second.title.empty());
    adjustSize();
    // The width goes back to kWidth whatever adjustSize chose, and the height exceeds kHeight only
    // when the text needs it: a hint of 180 gives 420 x 220, a hint of 260 gives 420 x 260.
    resize(kWidth, std::max(kHeight, sizeHint().height()));
}

void OnboardingWindow::present() {
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const QRect visible = primary->availableGeometry();
        // With the available area centred at (960, 520), a 420 x 220 window moves to (750, 410).
        move(visible.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

void OnboardingWindow::closeEvent(QCloseEvent* event) {
    // The title bar's close button. A hide from the shell goes through hide(), not here.
    event->accept();
    // An empty second title means that setContent hid the second button, so the first action is
    // the one left to report.
    actions_(content_.second.title.empty() ? content_.first.action : content_.second.action);
}

void OnboardingWindow::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; with Shift, Ctrl or
    // Alt held, the key goes on to QWidget.
    const bool noModifiers = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (noModifiers && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        first_->click();
        return;
    }
    if (noModifiers && event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tolva::qt
