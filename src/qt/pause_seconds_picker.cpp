/*
 * Builds one checkable button per preset in the constructor, then fills in texts, check marks and
 * colours through setRow, which is also the way to refresh them later. A click only emits `chosen`
 * with the button's seconds; the row shown changes when the owner calls setRow again.
 */
#include "qt/pause_seconds_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolva::qt {

PauseSecondsPicker::PauseSecondsPicker(const app::PauseSecondsRow& row, QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), current_(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(title_);
    heading->addStretch(1);
    heading->addWidget(current_);
    column->addLayout(heading);
    QPalette secondary = current_->palette();
    // Takes the text colour of the disabled group for a label that stays enabled, so the current
    // length looks muted beside the title.
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::Disabled, QPalette::WindowText));
    current_->setPalette(secondary);

    auto* choices = new QHBoxLayout;
    choices->setSpacing(6);
    for (const app::PauseChoice& choice : row.choices) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        // Copied into the handler at construction and left alone by setRow, so later rows need the
        // same presets in the same order.
        const double seconds = choice.seconds;
        connect(button, &QToolButton::clicked, this, [this, seconds] { emit chosen(seconds); });
        choices->addWidget(button);
        buttons_.push_back(button);
    }
    choices->addStretch(1);
    column->addLayout(choices);
    setRow(row);
}

void PauseSecondsPicker::setRow(const app::PauseSecondsRow& row) {
    row_ = row;
    title_->setText(QString::fromStdString(row.title));
    current_->setText(QString::fromStdString(row.currentText));
    // Stops at the shorter of the two lists and neither adds nor removes buttons: with four
    // buttons and three choices, the first three are updated.
    for (std::size_t i = 0; i < buttons_.size() && i < row.choices.size(); ++i) {
        const app::PauseChoice& choice = row.choices[i];
        QToolButton* button = buttons_[i];
        button->setText(QString::fromStdString(choice.label));
        // The current length is tinted with the accent colour; the others stay plain.
        button->setChecked(choice.isCurrent);
        // Starts from the picker's own palette each time, so the button that was current before
        // loses its accent colour.
        QPalette colors = palette();
        if (choice.isCurrent) {
            colors.setColor(QPalette::Button, colors.color(QPalette::Highlight));
            colors.setColor(QPalette::ButtonText, colors.color(QPalette::HighlightedText));
        }
        button->setPalette(colors);
    }
}

}  // namespace tolva::qt
