/*
 * Turns the model's settings content into rows of controls and keeps them in step with the model.
 * Model changes arrive through watch_ at followModel, which compares new content with content_:
 * equal content leaves the controls alone, the same arrangement is updated in place, and a
 * different one is rebuilt. User input goes the other way, from the handlers set up in makeControl
 * to commands_. build and update share controls_, a flat list in section order, and both store the
 * content they have shown for the next comparison.
 */
#include "qt/settings_window.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/feedback_label.h"
#include "qt/model_watch.h"
#include "qt/pause_length_choice.h"
#include "qt/switch_row_widget.h"

namespace tolva::qt {

namespace {

QKeySequence keySequence(const app::KeyboardShortcut& shortcut) {
    // Expects a lower-case letter: 'c' - 'a' is 2, and Key_A + 2 is Key_C. The modifiers are then
    // added as separate bits.
    int keys = Qt::Key_A + (shortcut.key - 'a');
    if (shortcut.control) keys |= Qt::CTRL;
    if (shortcut.alt) keys |= Qt::ALT;
    return QKeySequence(keys);
}

// Compares only the number of sections and the number and kind of controls in them, not their
// values. A switch that was turned on keeps the shape; a switch replaced by a button does not.
bool sameShape(const app::SettingsViewContent& a, const app::SettingsViewContent& b) {
    if (a.sections.size() != b.sections.size()) return false;
    for (std::size_t s = 0; s < a.sections.size(); ++s) {
        const auto& left = a.sections[s];
        const auto& right = b.sections[s];
        if (left.size() != right.size()) return false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (left[i].index() != right[i].index()) return false;
        }
    }
    return true;
}

}  // namespace

// The watch exists before build() has run, but it delivers through the event loop, so followModel
// does not meet a half-built window.
SettingsWindow::SettingsWindow(app::AppModel& model, ShellCommandSink commands, QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(model),
      commands_(std::move(commands)),
      sectionsLayout_(new QVBoxLayout),
      feedback_(new FeedbackLabel(this)),
      watch_(new ModelWatch(
          model, [this] { followModel(); }, this)) {
    setWindowTitle(QStringLiteral("Tolva"));
    setMinimumSize(static_cast<int>(app::SettingsViewContent::kMinimumWidth),
                   static_cast<int>(app::SettingsViewContent::kMinimumHeight));
    resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addLayout(sectionsLayout_);
    layout->addStretch(1);
    layout->addWidget(feedback_);
    build(app::settingsViewContent(model_));
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::followModel() {
    const auto content = app::settingsViewContent(model_);
    if (!(content == content_)) {
        // Updating in place keeps the existing widgets, and with them the keyboard focus and an
        // open drop-down, which a rebuild would destroy.
        if (sameShape(content, content_)) {
            update(content);
        } else {
            build(content);
        }
    }
    // Outside the comparison because the feedback is taken from the model itself, not from the
    // content compared above.
    feedback_->showFeedback(model_);
}

// Creates the widget for one control and connects it to commands_; `parent` owns the result.
// Arguments that a command has no use for are passed as false or 0.
QWidget* SettingsWindow::makeControl(const app::SettingsControl& control, QWidget* parent) {
    if (const auto* row = std::get_if<app::SwitchRow>(&control)) {
        auto* widget = new SwitchRowWidget(*row, parent);
        // The command is looked up in the widget's row at the time of the toggle, so a row set
        // later by update() is the one that counts.
        connect(widget, &SwitchRowWidget::toggledByUser, this,
                [this, widget](bool on) { commands_(widget->row().onChange, on, 0); });
        return widget;
    }
    if (const auto* choice = std::get_if<app::PauseSecondsChoice>(&control)) {
        auto* widget = new PauseLengthChoice(*choice, parent);
        // `activated` reports a pick by the user, even of the option already selected, and stays
        // silent when setChoice moves the index.
        connect(widget->options(), &QComboBox::activated, this, [this, widget](int index) {
            const auto& options = widget->choice().options;
            // Checked before the cast below, where -1 would turn into a huge unsigned index.
            if (index < 0 || index >= static_cast<int>(options.size())) return;
            commands_(app::ShellCommand::applyPauseSeconds, false, options[static_cast<std::size_t>(index)].seconds);
        });
        return widget;
    }
    const auto& formButton = std::get<app::FormButton>(control);
    auto* button = new QPushButton(QString::fromStdString(formButton.title), parent);
    button->setEnabled(formButton.enabled);
    if (formButton.shortcut) {
        button->setShortcut(keySequence(*formButton.shortcut));
        button->setToolTip(button->shortcut().toString(QKeySequence::NativeText));
    }
    // formButton refers into the caller's content, which the button may outlive, so the handler
    // gets its own copy of the command.
    const app::ShellCommand action = formButton.action;
    connect(button, &QPushButton::clicked, this, [this, action] { commands_(action, false, 0); });
    return button;
}

void SettingsWindow::build(const app::SettingsViewContent& content) {
    // Takes the old frames and controls with it, which leaves the pointers in controls_ dangling
    // until the clear() below. build is called from the constructor and from followModel, not
    // directly by a control's own signal.
    delete sections_;
    sections_ = new QWidget(this);
    auto* column = new QVBoxLayout(sections_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    controls_.clear();
    for (const auto& section : content.sections) {
        auto* frame = new QFrame(sections_);
        frame->setFrameShape(QFrame::StyledPanel);
        auto* rows = new QVBoxLayout(frame);
        rows->setContentsMargins(14, 10, 14, 10);
        rows->setSpacing(8);
        for (const auto& control : section) {
            QWidget* widget = makeControl(control, frame);
            // Buttons keep their natural width, at the left, as in a grouped form.
            rows->addWidget(widget, 0,
                            std::holds_alternative<app::FormButton>(control) ? Qt::AlignLeft : Qt::Alignment());
            controls_.push_back(widget);
        }
        column->addWidget(frame);
    }
    sectionsLayout_->addWidget(sections_);
    content_ = content;
}

// Requires content of the same shape as content_: the casts below trust that each position still
// holds the kind of widget that build put there.
void SettingsWindow::update(const app::SettingsViewContent& content) {
    std::size_t i = 0;
    for (const auto& section : content.sections) {
        for (const auto& control : section) {
            // The index runs on across sections: after a first section of two controls, the next
            // section starts at controls_[2].
            QWidget* widget = controls_[i++];
            if (const auto* row = std::get_if<app::SwitchRow>(&control)) {
                static_cast<SwitchRowWidget*>(widget)->setRow(*row);
            } else if (const auto* choice = std::get_if<app::PauseSecondsChoice>(&control)) {
                static_cast<PauseLengthChoice*>(widget)->setChoice(*choice);
            } else {
                widget->setEnabled(std::get<app::FormButton>(control).enabled);
            }
        }
    }
    content_ = content;
}

}  // namespace tolva::qt
