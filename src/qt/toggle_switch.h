#pragma once

#include <QAbstractButton>

namespace tolva::qt {

// A small on/off switch without a label of its own: a rounded track, filled with the accent colour
// when on, and a knob at the left (off) or right (on). Checkable; Space toggles it when focused.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace tolva::qt
