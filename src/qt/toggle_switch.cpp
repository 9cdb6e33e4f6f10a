/*
 * Draws the switch from the palette and the button's own checked, enabled and focus states, and
 * leaves the toggling to QAbstractButton.
 */
#include "qt/toggle_switch.h"

#include <QPainter>
#include <QPainterPath>

namespace tolva::qt {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const { return {34, 20}; }

// A click counts anywhere in the widget, also in the margin outside the track.
bool ToggleSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the hinted size of 34 by 20 the track is 32 by 16 at (1, 2), with radius 8.
    const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
    const double radius = track.height() / 2;
    const QPalette& colors = palette();
    QColor fill = isChecked() ? colors.color(QPalette::Highlight) : colors.color(QPalette::Mid);
    if (!isEnabled()) fill.setAlphaF(0.4f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    const double knobSize = track.height() - 4;
    // The knob keeps 2 pixels from the track's edge. At the hinted size it is 12 wide and starts
    // at x 3 when off and at 33 - 2 - 12 = 19 when on.
    const double knobX = isChecked() ? track.right() - 2 - knobSize : track.left() + 2;
    painter.setBrush(colors.color(QPalette::Base));
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knobSize, knobSize));

    if (hasFocus()) {
        QPen focus(colors.color(QPalette::Highlight));
        focus.setWidthF(1.5);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}

}  // namespace tolva::qt
