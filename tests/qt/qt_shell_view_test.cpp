/*
 * Checks which windows QtShellView brings up and what it reports when the user acts on them.
 * RecordingActions takes the controller's place behind the view and stores the calls in lists and
 * counters, which the tests compare afterwards. The ShellBed lends its model and, for the
 * exclusion editor, its controller, but the view under test reports to the recorder and not to
 * that controller.
 */
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "app/shell/status_menu.h"
#include "qt/exclusion_editor_window.h"
#include "qt/onboarding_window.h"
#include "qt/qt_shell_view.h"
#include "qt/settings_window.h"
#include "qt/status_panel_window.h"
#include "shell_bed.h"

using namespace tolva;

namespace {

// The controller's side as the view sees it: records the user's actions.
class RecordingActions final : public app::ShellActions {
public:
    // Keeps a reference, so the model has to outlive this object. The tests see to that by
    // declaring the bed first.
    explicit RecordingActions(app::AppModel& model) : model_(model) {}

    // Gives the menu of a default state, whatever has happened in the test before.
    app::Menu statusMenu() override { return app::buildStatusMenu({}); }
    void perform(const app::MenuItem& item) override { menuItems.push_back(item.action); }
    // Menu items and commands go into separate lists, so a test can tell the two overloads apart.
    // The flag and the seconds are not recorded.
    void perform(app::ShellCommand command, bool, double) override { commands.push_back(command); }
    void statusIconActivated() override { ++iconActivations; }
    void statusPanelClosed() override { ++panelCloses; }
    void onboardingChosen(app::OnboardingAction action) override { onboardingActions.push_back(action); }
    void exclusionEditorClosed() override { ++editorCloses; }
    app::AppModel& model() override { return model_; }

    std::vector<app::MenuAction> menuItems;
    std::vector<app::ShellCommand> commands;
    int iconActivations = 0;
    int panelCloses = 0;
    std::vector<app::OnboardingAction> onboardingActions;
    int editorCloses = 0;

private:
    app::AppModel& model_;
};

}  // namespace

class QtShellViewTest : public QObject {
    Q_OBJECT

private slots:
    void withoutATrayTheIconIsRefused() {
        qt::testing::ShellBed bed;
        RecordingActions actions(bed.model());
        qt::QtShellView view(actions);
        // The off-screen platform has no tray, as GNOME has none without an extension.
        QVERIFY(!view.showStatusIcon(app::StatusIconState{}));
        // A refusal leaves no icon object behind either.
        QVERIFY(!view.trayIcon());
    }

    void windowsComeUpAndReportTheirActions() {
        qt::testing::ShellBed bed;
        RecordingActions actions(bed.model());
        qt::QtShellView view(actions);

        view.showStatusPanel(app::PanelPlacement::centred);
        QVERIFY(view.statusPanel()->isVisible());
        view.statusPanel()->close();
        // Counted before hideStatusPanel is called, so this one report comes from closing the
        // window as a user would.
        QCOMPARE(actions.panelCloses, 1);
        view.hideStatusPanel();
        QVERIFY(!view.statusPanel()->isVisible());

        view.showSettingsWindow();
        QVERIFY(view.settingsWindow()->isVisible());
        // Finds the button by its label. If no label matches, or if two clicks got through, the
        // comparison of the command list below fails.
        for (auto* button : view.settingsWindow()->findChildren<QPushButton*>()) {
            if (button->text() == "手動轉換") QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(actions.commands, std::vector<app::ShellCommand>{app::ShellCommand::convertNow});

        app::OnboardingContent content;
        content.message = "找不到 X 顯示器。\n請在 X11 工作階段中啟動 Tolva。";
        content.first = {"好", app::OnboardingAction::dismissOnboarding, true};
        content.second = {"稍後", app::OnboardingAction::dismissOnboarding, false};
        view.showOnboarding(content);
        QVERIFY(view.onboarding()->isVisible());
        QCOMPARE(view.onboarding()->message()->text(), QString::fromStdString(content.message));
        QTest::mouseClick(view.onboarding()->firstButton(), Qt::LeftButton);
        // Both buttons carry the same action here, so the count shows that one click arrived but
        // not which button sent it.
        QCOMPARE(actions.onboardingActions.size(), std::size_t{1});
        view.hideOnboarding();
        QVERIFY(!view.onboarding()->isVisible());

        // The controller has to open the editor first, because the view is given the object that
        // exclusions() points to. The bed's own view ignores the request to show it, so the one
        // window comes from the view under test.
        bed.controller().editExclusions();
        view.showExclusionEditor(*bed.controller().exclusions());
        QVERIFY(view.exclusionEditor()->isVisible());
        view.exclusionEditor()->close();
        QCOMPARE(actions.editorCloses, 1);
    }

    // The alert does not block its caller: showAlert returns, the box comes up once events are
    // processed, and the follow-up runs after the box is dismissed.
    void alertRunsItsFollowUpOnceDismissed() {
        qt::testing::ShellBed bed;
        RecordingActions actions(bed.model());
        qt::QtShellView view(actions);
        int dismissed = 0;
        view.showAlert({"Tolva 讀不到詞庫", "請重新安裝。lexicon.txt is missing its entries"}, [&] { ++dismissed; });
        QCOMPARE(dismissed, 0);  // the caller returns first
        QMessageBox* box = nullptr;
        // Repeats the lookup until a message box is the active modal widget. The assignment inside
        // the condition keeps the pointer for the checks below, and the cast gives null for
        // another kind of widget.
        QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())));
        QCOMPARE(box->text(), QString("Tolva 讀不到詞庫"));
        QCOMPARE(box->informativeText(), QString("請重新安裝。lexicon.txt is missing its entries"));
        box->button(QMessageBox::Ok)->click();
        // The follow-up may come some time after the click, so this waits for it instead of
        // comparing at once.
        QTRY_COMPARE(dismissed, 1);
    }
};

QTEST_MAIN(QtShellViewTest)
#include "qt_shell_view_test.moc"
