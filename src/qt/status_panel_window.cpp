/*
 * Shows the model's status rows as widgets in a scrolled column and sends the user's input out as
 * shell commands. A model change leads to followModel(), which compares fresh rows with those last
 * shown: equal rows are left alone, rows of the same shape are written into the existing widgets,
 * and any other difference rebuilds the column. rows_ and rowWidgets_ run in parallel, index for
 * index, and the in-place update relies on that. The window is refitted only after a rebuild or
 * when the feedback line appears or disappears.
 */
#include "qt/status_panel_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "qt/feedback_label.h"
#include "qt/menu_row_button.h"
#include "qt/model_watch.h"
#include "qt/pause_seconds_picker.h"
#include "qt/switch_row_widget.h"
#include "qt/toggle_switch.h"

namespace tolva::qt {

namespace {

constexpr int kSidePadding = 14;

// Whether two row lists have the same rows in the same places, so one can be shown in the widgets
// of the other.
bool sameShape(const std::vector<app::StatusPanelRow>& a, const std::vector<app::StatusPanelRow>& b) {
    // This form of std::equal also returns false for lists of different lengths, so updateRows()
    // never indexes past the end of rowWidgets_.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& left, const auto& right) {
        if (left.index() != right.index()) return false;
        if (const auto* row = std::get_if<app::SwitchRow>(&left))
            return row->title == std::get<app::SwitchRow>(right).title;
        if (const auto* row = std::get_if<app::MenuRow>(&left))
            return row->title == std::get<app::MenuRow>(right).title;
        // The other rows match by kind alone, so a changed pause row is updated in place, while a
        // changed switch or command title forces a rebuild.
        return true;
    });
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

StatusPanelWindow::StatusPanelWindow(app::AppModel& model, ShellCommandSink commands, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      model_(model),
      commands_(std::move(commands)),
      scroll_(new QScrollArea(this)),
      watch_(new ModelWatch(
          model, [this] { followModel(); }, this)) {
    setWindowTitle(QStringLiteral("Tolva"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Creates column_ and feedback_, which followModel() needs to exist.
    rebuildContent();
}

StatusPanelWindow::~StatusPanelWindow() = default;

void StatusPanelWindow::rebuildContent() {
    buildRows(app::statusPanelContent(model_));
    fitToContent(true);
    // The keyboard starts at the first switch.
    if (auto* first = column_->findChild<SwitchRowWidget*>()) first->toggle()->setFocus();
}

void StatusPanelWindow::followModel() {
    auto rows = app::statusPanelContent(model_);
    bool refit = false;
    if (rows != rows_) {
        if (sameShape(rows, rows_)) {
            updateRows(rows);
        } else {
            buildRows(rows);
            refit = true;
        }
    }
    // Refreshed on every model change, because the feedback can change while the rows stay equal.
    feedback_->showFeedback(model_);
    // isVisibleTo() tells whether the label would show if the column did, so the answer also holds
    // while the window itself is hidden.
    if (feedback_->isVisibleTo(column_) != feedbackShown_) {
        feedbackShown_ = feedback_->isVisibleTo(column_);
        refit = true;
    }
    if (refit) fitToContent(true);
}

QWidget* StatusPanelWindow::makeRow(const app::StatusPanelRow& row) {
    if (const auto* switchRow = std::get_if<app::SwitchRow>(&row)) {
        auto* widget = new SwitchRowWidget(*switchRow, column_);
        // The command is read from the widget at the moment of the click, so a row replaced by
        // setRow() takes effect without a new connection.
        connect(widget, &SwitchRowWidget::toggledByUser, this,
                [this, widget](bool on) { commands_(widget->row().onChange, on, 0); });
        return widget;
    }
    if (const auto* pauseRow = std::get_if<app::PauseSecondsRow>(&row)) {
        auto* widget = new PauseSecondsPicker(*pauseRow, column_);
        connect(widget, &PauseSecondsPicker::chosen, this,
                [this](double seconds) { commands_(app::ShellCommand::applyPauseSeconds, false, seconds); });
        return widget;
    }
    if (const auto* menuRow = std::get_if<app::MenuRow>(&row)) {
        auto* widget = new MenuRowButton(*menuRow, column_);
        connect(widget, &MenuRowButton::clicked, this, [this, widget] { commands_(widget->row().action, false, 0); });
        return widget;
    }
    return divider(column_);
}

void StatusPanelWindow::buildRows(const std::vector<app::StatusPanelRow>& rows) {
    // Has no parent until setWidget() below hands it to the scroll area. That call deletes the old
    // column with its rows, so rowWidgets_ and feedback_ must be replaced in the same pass.
    column_ = new QWidget;
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The switches, up to the first divider, form a padded section of their own.
    auto* switches = new QWidget(column_);
    auto* switchLayout = new QVBoxLayout(switches);
    switchLayout->setContentsMargins(kSidePadding, 12, kSidePadding, 10);
    switchLayout->setSpacing(8);
    column->addWidget(switches);
    bool inSwitches = true;
    rowWidgets_.clear();
    for (const app::StatusPanelRow& row : rows) {
        // Tested before the widget is placed, so the divider itself already goes into the unpadded
        // column. With switch, switch, divider, command, the first two are padded and the last two
        // span the full width.
        if (std::holds_alternative<app::Divider>(row)) inSwitches = false;
        QWidget* widget = makeRow(row);
        (inSwitches ? switchLayout : column)->addWidget(widget);
        rowWidgets_.push_back(widget);
    }
    column->addSpacing(6);

    feedback_ = new FeedbackLabel(column_);
    feedback_->setContentsMargins(kSidePadding, 0, kSidePadding, 8);
    column->addWidget(feedback_);
    feedback_->showFeedback(model_);
    // Recorded at build time, so that followModel() reacts only to later changes of the feedback's
    // visibility.
    feedbackShown_ = feedback_->isVisibleTo(column_);
    column->addStretch(1);

    column_->setFixedWidth(kColumnWidth);
    scroll_->setWidget(column_);  // drops the previous column and its rows
    rows_ = rows;
}

// Requires rows of the same shape as rows_: the casts trust that each widget was made for a row of
// the kind now at its index. Dividers hold nothing to update.
void StatusPanelWindow::updateRows(const std::vector<app::StatusPanelRow>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (const auto* row = std::get_if<app::SwitchRow>(&rows[i])) {
            static_cast<SwitchRowWidget*>(rowWidgets_[i])->setRow(*row);
        } else if (const auto* pauseRow = std::get_if<app::PauseSecondsRow>(&rows[i])) {
            static_cast<PauseSecondsPicker*>(rowWidgets_[i])->setRow(*pauseRow);
        } else if (const auto* menuRow = std::get_if<app::MenuRow>(&rows[i])) {
            static_cast<MenuRowButton*>(rowWidgets_[i])->setRow(*menuRow);
        }
    }
    rows_ = rows;
}

void StatusPanelWindow::fitToContent(bool keepTopEdge) {
    const QPoint topLeft = pos();
    column_->adjustSize();
    const QSize content = column_->sizeHint();
    if (content.width() < 1 || content.height() < 1) return;
    // Both minimums apply separately: content of 300 by 150 gives a window of 300 by 200.
    resize(std::max(kColumnWidth, content.width()), std::max(kMinimumHeight, content.height()));
    // pos() and move() both count the window frame, so the corner read before the resize can be
    // put back unchanged.
    if (keepTopEdge) move(topLeft);
    keepOnScreen();
}

void StatusPanelWindow::keepOnScreen() {
    const QScreen* current = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!current) return;
    const QRect visible = current->availableGeometry();
    QRect frame = frameGeometry();
    if (frame.top() < visible.top()) frame.moveTop(visible.top());
    if (frame.bottom() > visible.bottom()) frame.moveBottom(std::max(visible.top(), visible.bottom()));
    if (frame.right() > visible.right()) frame.moveRight(visible.right());
    // Checked after the right edge, so in a window wider than the available area the left edge
    // wins and the start of the rows stays visible.
    if (frame.left() < visible.left()) frame.moveLeft(visible.left());
    if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
}

void StatusPanelWindow::placeUnder(const QRect& anchor) {
    const QScreen* current = QGuiApplication::screenAt(anchor.center());
    if (!current) current = QGuiApplication::primaryScreen();
    if (!current) return;
    const QRect visible = current->availableGeometry();
    const QSize frame = frameGeometry().size();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1 to reach the outer
    // edge. An anchor 24 pixels wide at x 1896 has right() 1919, so a frame 300 wide starts at
    // 1920 - 300 = 1620.
    int x = anchor.right() + 1 - frame.width();
    int y = anchor.bottom() + 1 + 5;
    // On an area from 0 to 1919 the largest x for that frame is 1920 - 300 - 6 = 1614, so 1620 is
    // pulled back to 1614. The right limit is applied last and wins when both margins cannot be
    // kept.
    x = std::min(std::max(x, visible.left() + 6), visible.right() + 1 - frame.width() - 6);
    // With an anchor top of 1056 and a frame 400 high, the place above is 1056 - 5 - 400 = 651.
    if (y + frame.height() > visible.bottom() + 1) y = anchor.top() - 5 - frame.height();
    move(x, y);
}

void StatusPanelWindow::placeForPreview() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    const QRect visible = primary->availableGeometry();
    move(visible.center().x() - frameGeometry().width() / 2, visible.top() + 40);
}

void StatusPanelWindow::closeEvent(QCloseEvent* event) {
    // Refusing the event keeps Qt from hiding the window: it stays until the receiver of
    // closeRequested() acts.
    event->ignore();
    emit closeRequested();
}

void StatusPanelWindow::keyPressEvent(QKeyEvent* event) {
    // Modifiers must match exactly, so Shift+Escape falls through to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit closeRequested();
        return;
    }
    // The quit row shows Ctrl+Q: the panel answers it (on every platform theme, some of which bind
    // no key to QKeySequence::Quit).
    if (event->key() == Qt::Key_Q && event->modifiers() == Qt::ControlModifier) {
        commands_(app::ShellCommand::quit, false, 0);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tolva::qt
