#pragma once

#include <QWidget>
#include <vector>

#include "app/model/app_model.h"
#include "app/shell/settings_view_content.h"
#include "qt/shell_command_sink.h"

class QVBoxLayout;

namespace tolva::qt {

class FeedbackLabel;
class ModelWatch;

// The settings window "Tolva": every setting as a switch or a choice, the two conversion commands
// (Ctrl+Alt+C, Ctrl+Alt+Z while the window is active) and the shortcuts to the desktop's
// permission help and to the exclusion editor, in three framed sections. It shows the model and
// changes nothing itself: every change runs a command, whose outcome comes back through the model.
// Closing it hides it.
class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 420;

    // The model must outlive the window.
    SettingsWindow(app::AppModel& model, ShellCommandSink commands, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    const FeedbackLabel* feedback() const { return feedback_; }

private:
    void followModel();
    void build(const app::SettingsViewContent& content);
    void update(const app::SettingsViewContent& content);
    QWidget* makeControl(const app::SettingsControl& control, QWidget* parent);

    app::AppModel& model_;
    ShellCommandSink commands_;
    QVBoxLayout* sectionsLayout_;
    QWidget* sections_ = nullptr;
    app::SettingsViewContent content_;
    std::vector<QWidget*> controls_;  // in the order of the sections' controls
    FeedbackLabel* feedback_;
    ModelWatch* watch_;
};

}  // namespace tolva::qt
