/*
 * Keeps a copy of one menu row and paints it by hand from the palette. setRow hands the title and
 * the enabled flag to the button base class, so painting and sizing read them back through text()
 * and isEnabled(), while the shortcut is read from the stored row.
 */
#include "qt/menu_row_button.h"

#include <QPainter>

namespace tolva::qt {

MenuRowButton::MenuRowButton(const app::MenuRow& row, QWidget* parent) : QAbstractButton(parent) {
    // Makes Qt repaint when the pointer enters or leaves; without it the underMouse() tint in
    // paintEvent could go stale.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setRow(row);
}

void MenuRowButton::setRow(const app::MenuRow& row) {
    row_ = row;
    setText(QString::fromStdString(row.title));
    setAccessibleName(text());
    setEnabled(row.enabled);
    // The size hint depends on the shortcut as well as the title, and setText knows nothing of the
    // shortcut, so both the new layout and the repaint are requested here.
    updateGeometry();
    update();
}

QSize MenuRowButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = 2 * kHorizontalPadding + metrics.horizontalAdvance(text());
    // A title 100 pixels wide with a 40 pixel shortcut asks for 28 + 100 + 12 + 40 = 180; without
    // the shortcut it asks for 128.
    if (row_.shortcut) width += kMinimumGap + metrics.horizontalAdvance(QString::fromStdString(*row_.shortcut));
    return {width, metrics.height() + 2 * kVerticalPadding};
}

void MenuRowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colors = palette();
    if (isEnabled() && underMouse()) {
        QColor hover = colors.color(QPalette::WindowText);
        hover.setAlphaF(isDown() ? 0.12f : 0.06f);
        painter.fillRect(rect(), hover);
    }
    if (hasFocus()) {
        QColor focus = colors.color(QPalette::Highlight);
        focus.setAlphaF(0.15f);
        painter.fillRect(rect(), focus);
    }
    const QRect content = rect().adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
    const QColor secondary = colors.color(QPalette::Disabled, QPalette::WindowText);
    painter.setPen(isEnabled() ? colors.color(QPalette::WindowText) : secondary);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, text());
    if (row_.shortcut) {
        painter.setPen(secondary);
        painter.drawText(content, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(*row_.shortcut));
    }
}

}  // namespace tolva::qt
