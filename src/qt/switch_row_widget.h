#pragma once

#include <QWidget>

#include "app/shell/status_panel_content.h"

class QLabel;

namespace tolva::qt {

class ToggleSwitch;

// A titled switch row: the title at the left taking the free width, the switch at the right.
// `toggledByUser` is emitted only when the user flips the switch, never when setRow() sets it.
class SwitchRowWidget final : public QWidget {
    Q_OBJECT

public:
    explicit SwitchRowWidget(const app::SwitchRow& row, QWidget* parent = nullptr);

    void setRow(const app::SwitchRow& row);
    const app::SwitchRow& row() const { return row_; }
    ToggleSwitch* toggle() const { return toggle_; }

signals:
    void toggledByUser(bool on);

private:
    app::SwitchRow row_;
    QLabel* title_;
    ToggleSwitch* toggle_;
};

}  // namespace tolva::qt
