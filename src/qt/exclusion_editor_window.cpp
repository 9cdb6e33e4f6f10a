/*
 * Builds the exclusion editor's window and keeps it in step with the bound app::ExclusionEditor,
 * which holds the text. Typing and button presses go to the editor through the connected signals,
 * and its notifications come back through followEditor, which updates the widgets. Until bind is
 * called there is no editor, and the signal handlers do nothing.
 */
#include "qt/exclusion_editor_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tolva::qt {

namespace {

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

ExclusionEditorWindow::ExclusionEditorWindow(std::function<void()> closed, QWidget* parent)
    : QWidget(parent, Qt::Window),
      closed_(std::move(closed)),
      text_(new QPlainTextEdit(this)),
      addFront_(new QPushButton(qtext(app::ExclusionEditor::kAddFrontTitle), this)),
      save_(new QPushButton(qtext(app::ExclusionEditor::kSaveTitle), this)),
      close_(new QPushButton(qtext(app::ExclusionEditor::kCloseTitle), this)) {
    setWindowTitle(qtext(app::ExclusionEditor::kTitle));
    resize(static_cast<int>(app::ExclusionEditor::kContentWidth),
           static_cast<int>(app::ExclusionEditor::kContentHeight));

    auto* hint = new QLabel(qtext(app::ExclusionEditor::kHint), this);
    hint->setWordWrap(true);
    QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospaced.setPointSize(12);
    text_->setFont(monospaced);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the buttons instead of putting a tab character into an identifier.
    text_->setTabChangesFocus(true);
    text_->setAccessibleName(windowTitle());
    save_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addFront_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    buttons->addSpacing(8);
    buttons->addWidget(save_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(hint);
    // The stretch factor gives the text area the spare height when the window grows.
    layout->addWidget(text_, 1);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (editor_) editor_->setText(text_->toPlainText().toStdString());
    });
    connect(addFront_, &QPushButton::clicked, this, [this] {
        if (editor_) editor_->addFront();
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        if (editor_) editor_->save();
    });
    connect(close_, &QPushButton::clicked, this, [this] {
        // The button asks the editor to close and leaves the window itself alone; closeEvent
        // covers the title bar.
        if (editor_) editor_->close();
    });
}

void ExclusionEditorWindow::bind(app::ExclusionEditor& editor) {
    // Binding the same editor again adds no second subscription but still refreshes the widgets.
    // editor_ is set before subscribing because followEditor uses it unchecked.
    if (editor_ != &editor) {
        editor_ = &editor;
        subscription_ = editor.observe([this] { followEditor(); });
    }
    followEditor();
}

void ExclusionEditorWindow::followEditor() {
    const QString text = QString::fromStdString(editor_->text());
    // Text that came from typing is already equal here and is left alone, since setPlainText would
    // reset the caret and the undo history.
    if (text_->toPlainText() != text) {
        const QSignalBlocker quiet(text_);  // the editor has this text already
        text_->setPlainText(text);
        text_->moveCursor(QTextCursor::End);
    }
    const auto& front = editor_->pendingFront();
    // With no pending application the empty string removes the tooltip.
    addFront_->setToolTip(front ? QString::fromStdString(*front) : QString());
}

void ExclusionEditorWindow::present() {
    // Centring happens once, so later showings keep the place the user chose. With an available
    // area of 1920 by 1040 at the origin, the centre is (959, 519), and a 480 by 400 window moves
    // to (719, 319).
    if (!centred_) {
        centred_ = true;
        if (const QScreen* primary = QGuiApplication::primaryScreen()) {
            const QRect visible = primary->availableGeometry();
            move(visible.center() - QPoint(width() / 2, height() / 2));
        }
    }
    show();
    raise();
    activateWindow();
    text_->setFocus();
}

void ExclusionEditorWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // The callback may be empty. It runs after the event is accepted, so the window closes
    // whatever the shell does.
    if (closed_) closed_();
}

}  // namespace tolva::qt
