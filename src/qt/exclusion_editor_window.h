#pragma once

#include <QWidget>
#include <functional>

#include "app/shell/exclusion_editor.h"
#include "util/observers.h"

class QPlainTextEdit;
class QPushButton;

namespace tolva::qt {

// The exclusion editor's window "不要轉換的 App": the hint, a plain-text area with one application
// identifier per line (monospaced), and the buttons "加入目前的 App" at the left, "關閉" and "儲存"
// at the right. It draws the editor it is bound to and hands it what the user types and presses;
// the editor decides what is stored. Its shell shows and hides it; the title bar's close button is
// reported through `closed`.
class ExclusionEditorWindow final : public QWidget {
    Q_OBJECT

public:
    explicit ExclusionEditorWindow(std::function<void()> closed, QWidget* parent = nullptr);

    // Shows the editor's text from now on; the editor must outlive the window or the next bind.
    void bind(app::ExclusionEditor& editor);
    // Centres the window on the first showing, brings it up and gives the text area the focus.
    void present();

    QPlainTextEdit* textArea() const { return text_; }
    QPushButton* addFrontButton() const { return addFront_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void followEditor();

    std::function<void()> closed_;
    app::ExclusionEditor* editor_ = nullptr;
    QPlainTextEdit* text_;
    QPushButton* addFront_;
    QPushButton* save_;
    QPushButton* close_;
    util::Subscription subscription_;
    bool centred_ = false;
};

}  // namespace tolva::qt
