/*
 * Pairs a label with a switch and keeps a copy of the row, so that a listener can look up its
 * command when the switch is clicked.
 */
#include "qt/switch_row_widget.h"

#include <QHBoxLayout>
#include <QLabel>

#include "qt/toggle_switch.h"

namespace tolva::qt {

SwitchRowWidget::SwitchRowWidget(const app::SwitchRow& row, QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), toggle_(new ToggleSwitch(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(title_, 1);
    layout->addWidget(toggle_);
    title_->setBuddy(toggle_);
    // clicked comes from the user's input, while toggled would also fire on setChecked(); using
    // toggled would send a command each time setRow() changed the state.
    connect(toggle_, &ToggleSwitch::clicked, this, &SwitchRowWidget::toggledByUser);
    setRow(row);
}

void SwitchRowWidget::setRow(const app::SwitchRow& row) {
    row_ = row;
    const QString title = QString::fromStdString(row.title);
    title_->setText(title);
    toggle_->setAccessibleName(title);
    toggle_->setChecked(row.isOn);
}

}  // namespace tolva::qt
