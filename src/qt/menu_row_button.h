#pragma once

#include <QAbstractButton>

#include "app/shell/status_panel_content.h"

namespace tolva::qt {

// A command row of the status panel: a plain button as wide as the row, with the title at the left
// and the shortcut text, if any, at the right in the secondary text colour. While the pointer is
// over an enabled row its background darkens slightly; a disabled row shows its title in the
// secondary colour and ignores clicks.
class MenuRowButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit MenuRowButton(const app::MenuRow& row, QWidget* parent = nullptr);

    void setRow(const app::MenuRow& row);
    const app::MenuRow& row() const { return row_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kHorizontalPadding = 14;
    static constexpr int kVerticalPadding = 6;
    static constexpr int kMinimumGap = 12;

    app::MenuRow row_;
};

}  // namespace tolva::qt
