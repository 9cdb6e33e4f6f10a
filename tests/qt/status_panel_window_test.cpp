/*
 * Drives the status panel with simulated clicks and keys and checks what reaches the settings, the
 * model and the panel's own widgets. Each test builds its own ShellBed first and a panel on the
 * bed's model, so no state carries over between tests. Input goes into a row, the commands change
 * settings and model, and the panel then redraws from the model. Settings and model are checked
 * straight after the input, while most checks on the panel wait with the QTRY macros.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QToolButton>
#include <QtTest>

#include "qt/feedback_label.h"
#include "qt/menu_row_button.h"
#include "qt/pause_seconds_picker.h"
#include "qt/status_panel_window.h"
#include "qt/switch_row_widget.h"
#include "qt/toggle_switch.h"
#include "shell_bed.h"

using namespace tolva;
using tolva::qt::testing::ShellBed;

namespace {

// Matches the exact displayed title, so rewording a row breaks its lookup; null when no row has
// it.
template <typename Row>
Row* findRow(const QWidget& window, const QString& title) {
    for (Row* row : window.findChildren<Row*>()) {
        if (QString::fromStdString(row->row().title) == title) return row;
    }
    return nullptr;
}

// A hidden label reads as an empty string, which is how a test sees that a message has expired.
QString feedbackText(const qt::StatusPanelWindow& panel) {
    return panel.feedback()->isVisibleTo(&panel) ? panel.feedback()->text() : QString();
}

}  // namespace

class StatusPanelWindowTest : public QObject {
    Q_OBJECT

private slots:
    void switchChangesTheSettingAndTheModel() {
        ShellBed bed;
        qt::StatusPanelWindow panel(bed.model(), bed.commands());
        panel.show();
        auto* row = findRow<qt::SwitchRowWidget>(panel, "雙空白轉換");
        QVERIFY(row);
        QVERIFY(row->toggle()->isChecked());

        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        QVERIFY(!bed.settings().autoConvert());
        QVERIFY(!bed.model().autoConvert());
        QTRY_COMPARE(feedbackText(panel), QString("已關閉雙空白轉換"));
        QVERIFY(!row->toggle()->isChecked());

        // A change made elsewhere (the status menu) shows in the switch.
        bed.controller().applySwitchToChineseIME(false);
        auto* ime = findRow<qt::SwitchRowWidget>(panel, "轉完後切中文輸入法");
        QTRY_VERIFY(!ime->toggle()->isChecked());
    }

    void pauseLengthsComeWithPauseConversionAndTheTopEdgeStays() {
        ShellBed bed;
        qt::StatusPanelWindow panel(bed.model(), bed.commands());
        panel.move(100, 120);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The picker must not exist at all while pause conversion is off; one merely hidden would
        // still be found here.
        QVERIFY(!panel.findChild<qt::PauseSecondsPicker*>());
        // move() places the window frame but geometry() leaves the frame out, so the top may not
        // be 120 and is read once the window is exposed.
        const int top = panel.geometry().top();
        const int height = panel.height();

        QTest::mouseClick(findRow<qt::SwitchRowWidget>(panel, "停頓轉換")->toggle(), Qt::LeftButton);
        QVERIFY(bed.settings().pauseOnIdle());
        QTRY_VERIFY(panel.findChild<qt::PauseSecondsPicker*>());
        QTRY_VERIFY(panel.height() > height);
        QCOMPARE(panel.geometry().top(), top);

        // Use this pointer only until the switch is turned off again below, after which the panel
        // no longer holds a picker.
        auto* picker = panel.findChild<qt::PauseSecondsPicker*>();
        QCOMPARE(picker->buttons().size(), std::size_t{5});
        QVERIFY(picker->buttons()[1]->isChecked());  // 0.7 s, the default
        QTest::mouseClick(picker->buttons()[3], Qt::LeftButton);
        QCOMPARE(bed.settings().pauseSeconds(), 1.5);
        QTRY_COMPARE(feedbackText(panel), QString("停頓 1.5 秒 後自動轉"));
        QTRY_VERIFY(picker->buttons()[3]->isChecked());
        QVERIFY(!picker->buttons()[1]->isChecked());

        QTest::mouseClick(findRow<qt::SwitchRowWidget>(panel, "停頓轉換")->toggle(), Qt::LeftButton);
        QTRY_VERIFY(!panel.findChild<qt::PauseSecondsPicker*>());
        QCOMPARE(panel.geometry().top(), top);
    }

    void commandsShowTheirFeedbackFor2point4Seconds() {
        ShellBed bed;
        qt::StatusPanelWindow panel(bed.model(), bed.commands());
        panel.show();
        auto* undo = findRow<qt::MenuRowButton>(panel, "還原上一筆");
        QVERIFY(undo);
        QVERIFY(!undo->isEnabled());  // nothing converted yet
        // A click on a disabled row must run no command, so the model gets no feedback.
        QTest::mouseClick(undo, Qt::LeftButton);
        QVERIFY(!bed.model().feedback());

        QElapsedTimer clock;
        // Started before the click, so the measured time covers the whole display time; 2'350
        // allows the timer to fire 50 ms before 2.4 s.
        clock.start();
        QTest::mouseClick(findRow<qt::MenuRowButton>(panel, "手動轉換"), Qt::LeftButton);
        QTRY_COMPARE(feedbackText(panel), QString("已送出手動轉換"));
        QVERIFY(!bed.model().feedbackIsError());
        QTRY_COMPARE_WITH_TIMEOUT(feedbackText(panel), QString(), 10'000);
        QVERIFY2(clock.elapsed() >= 2'350, qPrintable(QString::number(clock.elapsed())));

        // An error reads as one, and a newer text restarts the 2.4 s.
        bed.controller().undoNow();
        QTRY_COMPARE(feedbackText(panel), QString("目前沒有可還原的轉換"));
        QVERIFY(bed.model().feedbackIsError());
        QCOMPARE(panel.feedback()->palette().color(QPalette::WindowText), QColor(0xc6, 0x28, 0x28));
    }

    void usableFromTheKeyboard() {
        ShellBed bed;
        qt::StatusPanelWindow panel(bed.model(), bed.commands());
        panel.show();
        // Without an active window focusWidget() can be null, and the loop sends its keys there.
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        // Tab goes through the four switches, then the enabled commands ("還原上一筆" is off).
        QStringList reached;
        // Seven rounds are four switches plus three enabled commands; each notes the focus before
        // pressing Tab, so the first entry is the initial focus.
        for (int i = 0; i < 7; ++i) {
            QWidget* focused = QApplication::focusWidget();
            if (auto* row = qobject_cast<qt::MenuRowButton*>(focused))
                reached << QString::fromStdString(row->row().title);
            // Focus sits on the toggle inside the row, so the accessible name has to equal the
            // row's title.
            if (auto* toggle = qobject_cast<qt::ToggleSwitch*>(focused)) reached << toggle->accessibleName();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(reached, (QStringList{"雙空白轉換", "停頓轉換", "轉完後切中文輸入法", "登入時啟動", "手動轉換",
                                       "顯示說明…", "設定…"}));
        QTest::keyClick(findRow<qt::MenuRowButton>(panel, "手動轉換"), Qt::Key_Space);
        QTRY_COMPARE(feedbackText(panel), QString("已送出手動轉換"));
    }

    void closingOnlyAsksTheShell() {
        ShellBed bed;
        qt::StatusPanelWindow panel(bed.model(), bed.commands());
        int requests = 0;
        connect(&panel, &qt::StatusPanelWindow::closeRequested, this, [&requests] { ++requests; });
        panel.show();
        // close() returns false because the panel refuses the event and only emits closeRequested;
        // Escape takes the count from 1 to 2.
        QVERIFY(!panel.close());
        QCOMPARE(requests, 1);
        QVERIFY(panel.isVisible());
        QTest::keyClick(&panel, Qt::Key_Escape);
        QCOMPARE(requests, 2);
    }

    void ctrlQRunsTheQuitItsRowShows() {
        ShellBed bed;
        std::vector<app::ShellCommand> ran;
        // This recorder stands in for bed.commands(), so quit is only noted.
        qt::StatusPanelWindow panel(bed.model(),
                                    [&ran](app::ShellCommand command, bool, double) { ran.push_back(command); });
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        const auto* quitRow = findRow<qt::MenuRowButton>(panel, "結束 Tolva");
        QVERIFY(quitRow);
        QCOMPARE(quitRow->row().shortcut, std::optional<std::string>("Ctrl+Q"));
        // Sent to the focused child, so the shortcut has to work from inside the panel; the
        // comparison below also fails if quit runs twice.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(ran, std::vector<app::ShellCommand>{app::ShellCommand::quit});
    }
};

// Supplies main() with the QApplication that widgets need; the .moc include must follow because
// the Q_OBJECT class lives in a .cpp.
QTEST_MAIN(StatusPanelWindowTest)
#include "status_panel_window_test.moc"
