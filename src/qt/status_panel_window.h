#pragma once

#include <QWidget>
#include <vector>

#include "app/model/app_model.h"
#include "app/shell/status_panel_content.h"
#include "qt/shell_command_sink.h"

class QScrollArea;
class QVBoxLayout;

namespace tolva::qt {

class FeedbackLabel;
class ModelWatch;

// The status panel: a small window that stays above the others, titled "Tolva", with the switches,
// the pause lengths while pause conversion is on, the commands and the feedback of the last one,
// in one column 300 pixels wide inside a scroll area. It follows the model; when its rows come or
// go (the pause lengths, the feedback) it refits its height with the top edge kept in place.
// Closing it only hides it: the close button asks the shell, through `closeRequested`.
class StatusPanelWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 300;
    static constexpr int kMinimumWidth = 280;
    static constexpr int kMinimumHeight = 200;

    // The model must outlive the window.
    StatusPanelWindow(app::AppModel& model, ShellCommandSink commands, QWidget* parent = nullptr);
    ~StatusPanelWindow() override;

    // Builds the content afresh from the model and sizes the window to it.
    void rebuildContent();
    // Sizes the window to its content (at least 300 wide), keeping the top edge where it is when
    // asked, and keeps it inside the screen's available area.
    void fitToContent(bool keepTopEdge);
    // Under the anchor (the tray icon), right edges aligned, 5 pixels below; above it when there is
    // no room below; at least 6 pixels inside the screen's sides.
    void placeUnder(const QRect& anchor);
    // Centred horizontally, 40 pixels below the top of the primary screen's available area.
    void placeForPreview();

    const FeedbackLabel* feedback() const { return feedback_; }

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape asks to close, as the close button does; Ctrl+Q runs the quit command.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followModel();
    void buildRows(const std::vector<app::StatusPanelRow>& rows);
    void updateRows(const std::vector<app::StatusPanelRow>& rows);
    QWidget* makeRow(const app::StatusPanelRow& row);
    void keepOnScreen();

    app::AppModel& model_;
    ShellCommandSink commands_;
    QScrollArea* scroll_;
    QWidget* column_ = nullptr;
    std::vector<app::StatusPanelRow> rows_;
    std::vector<QWidget*> rowWidgets_;
    FeedbackLabel* feedback_ = nullptr;
    bool feedbackShown_ = false;
    ModelWatch* watch_;
};

}  // namespace tolva::qt
