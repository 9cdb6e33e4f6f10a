#pragma once

#include <QWidget>

#include "app/shell/settings_view_content.h"

class QComboBox;
class QLabel;

namespace tolva::qt {

// The pause-length choice of the settings window: its title at the left, the lengths in a
// drop-down at the right. The stored length selects its option; a length that is not one of them
// leaves the drop-down empty.
class PauseLengthChoice final : public QWidget {
    Q_OBJECT

public:
    explicit PauseLengthChoice(const app::PauseSecondsChoice& choice, QWidget* parent = nullptr);

    void setChoice(const app::PauseSecondsChoice& choice);
    const app::PauseSecondsChoice& choice() const { return choice_; }
    QComboBox* options() const { return options_; }

private:
    app::PauseSecondsChoice choice_;
    QLabel* title_;
    QComboBox* options_;
};

}  // namespace tolva::qt
