/*
 * Shows the available lengths in a combo box and selects the stored one each time setChoice runs;
 * the constructor fills the widget through the same method.
 */
#include "qt/pause_length_choice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace tolva::qt {

PauseLengthChoice::PauseLengthChoice(const app::PauseSecondsChoice& choice, QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), options_(new QComboBox(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title_, 1);
    layout->addWidget(options_);
    title_->setBuddy(options_);
    setChoice(choice);
}

void PauseLengthChoice::setChoice(const app::PauseSecondsChoice& choice) {
    choice_ = choice;
    title_->setText(QString::fromStdString(choice.title));
    options_->setAccessibleName(title_->text());
    // Refilling the list and moving the index would otherwise emit the combo box's change signals,
    // and a listener could take a refresh for a change made by the user.
    const QSignalBlocker quiet(options_);
    if (options_->count() != static_cast<int>(choice.options.size())) {
        options_->clear();
        for (const auto& option : choice.options) options_->addItem(QString::fromStdString(option.label));
    }
    options_->setCurrentIndex(choice.selected ? static_cast<int>(*choice.selected) : -1);
}

}  // namespace tolva::qt
