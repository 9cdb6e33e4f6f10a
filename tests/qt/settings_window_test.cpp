/*
 * Clicks the switches and buttons of the settings window and follows the effect through the
 * controller of a ShellBed. A click goes out through bed.commands() and changes the settings
 * before the click returns, while the window catches up later, so the tests read settings directly
 * and wait with QTRY macros for feedback and new widgets. Rows and buttons are looked up by their
 * visible titles, so a change of wording has to be made here too.
 */
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include "qt/feedback_label.h"
#include "qt/pause_length_choice.h"
#include "qt/settings_window.h"
#include "qt/switch_row_widget.h"
#include "qt/toggle_switch.h"
#include "shell_bed.h"

using namespace tolva;
using tolva::qt::testing::ShellBed;

namespace {

// Compares the title in the row's data and gives null when none matches. Callers use the result
// unchecked, so the titles they pass must be those of the window.
qt::SwitchRowWidget* switchRow(const QWidget& window, const QString& title) {
    for (auto* row : window.findChildren<qt::SwitchRowWidget*>()) {
        if (QString::fromStdString(row->row().title) == title) return row;
    }
    return nullptr;
}

QPushButton* button(const QWidget& window, const QString& title) {
    for (auto* button : window.findChildren<QPushButton*>()) {
        if (button->text() == title) return button;
    }
    return nullptr;
}

}  // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void pauseChoiceFollowsPauseConversionAndTheStoredLength() {
        ShellBed bed;
        qt::SettingsWindow window(bed.model(), bed.commands());
        window.show();
        // While pause conversion is off the choice does not exist at all; it is not merely hidden.
        QVERIFY(!window.findChild<qt::PauseLengthChoice*>());

        QTest::mouseClick(switchRow(window, "停頓轉換")->toggle(), Qt::LeftButton);
        QVERIFY(bed.settings().pauseOnIdle());
        QTRY_VERIFY(window.findChild<qt::PauseLengthChoice*>());
        QComboBox* options = window.findChild<qt::PauseLengthChoice*>()->options();
        QCOMPARE(options->currentText(), QString("0.7 秒"));

        // Sends the signal that QComboBox emits for a user's pick and not for changes made by
        // code. Indexes count from 0, so 2 is the third option.
        options->activated(2);  // "1 秒", as the user picks it
        QCOMPARE(bed.settings().pauseSeconds(), 1.0);
        QTRY_COMPARE(window.feedback()->text(), QString("停頓 1 秒 後自動轉"));

        // A length that is none of the presets marks no option.
        bed.settings().setDouble(app::SettingsStore::kPauseSecondsKey, 0.8);
        // The 0.8 was written straight into the settings without a command. The pulse lets the
        // controller take it up, so that the window can follow.
        bed.controller().pulse();
        // -1 is QComboBox's index for no selection. The pointer is the one fetched earlier, so the
        // window must keep this combo box while it updates.
        QTRY_COMPARE(options->currentIndex(), -1);
    }

    void switchesRunTheirCommands() {
        ShellBed bed;
        qt::SettingsWindow window(bed.model(), bed.commands());
        window.show();
        QTest::mouseClick(switchRow(window, "轉完後切中文輸入法")->toggle(), Qt::LeftButton);
        // The switch starts on, so a single click turns it off, both in the stored setting and in
        // the model.
        QVERIFY(!bed.settings().switchToChineseIME());
        QVERIFY(!bed.model().switchToChineseIME());
        QTRY_COMPARE(window.feedback()->text(), QString("轉完後不切輸入法"));

        QTest::mouseClick(switchRow(window, "登入時啟動")->toggle(), Qt::LeftButton);
        QVERIFY(!bed.model().openAtLogin());
        QTRY_COMPARE(window.feedback()->text(), QString("已關閉登入時啟動"));
        QVERIFY(!switchRow(window, "登入時啟動")->toggle()->isChecked());
    }

    void conversionButtonsAndTheirShortcuts() {
        ShellBed bed;
        qt::SettingsWindow window(bed.model(), bed.commands());
        window.show();
        // A shortcut works only in the active window, so the key press below has to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(!button(window, "還原上一筆")->isEnabled());
        QCOMPARE(button(window, "手動轉換")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
        QCOMPARE(button(window, "還原上一筆")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));

        QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
        QTRY_COMPARE(window.feedback()->text(), QString("已送出手動轉換"));
        // The feedback line disappears by itself after a while. The limit is raised to 10 seconds
        // because the plain QTRY macros give up after 5.
        QTRY_VERIFY_WITH_TIMEOUT(!window.feedback()->isVisibleTo(&window), 10'000);
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
