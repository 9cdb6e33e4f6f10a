#pragma once

#include <QWidget>
#include <vector>

#include "app/shell/status_panel_content.h"

class QLabel;
class QToolButton;

namespace tolva::qt {

// The pause length in the status panel: "停頓秒數" with the current length at the right, and below
// one small button per preset; the button of the current length is drawn in the accent colour.
// `chosen` carries the pressed button's value.
class PauseSecondsPicker final : public QWidget {
    Q_OBJECT

public:
    explicit PauseSecondsPicker(const app::PauseSecondsRow& row, QWidget* parent = nullptr);

    void setRow(const app::PauseSecondsRow& row);
    const app::PauseSecondsRow& row() const { return row_; }
    // The preset buttons, in the order of the presets.
    const std::vector<QToolButton*>& buttons() const { return buttons_; }

signals:
    void chosen(double seconds);

private:
    app::PauseSecondsRow row_;
    QLabel* title_;
    QLabel* current_;
    std::vector<QToolButton*> buttons_;
};

}  // namespace tolva::qt
