/*
 * Shows the onboarding window with content that readinessOnboarding makes from a readiness report,
 * and checks its text, its buttons and the actions it hands to its callback. The data function
 * lists reports with the phrases expected for each, and QtTest runs the matching test once per
 * row. A second test takes the report without issues, which gives the running message and two
 * buttons.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "app/shell/readiness_explanation.h"
#include "qt/onboarding_window.h"

using namespace tolva;
using platform::ReadinessIssue;
using platform::ReadinessProblem;

// Registers the type with Qt's metatype system, through which addColumn and QFETCH carry the rows'
// values. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(platform::Readiness)

class OnboardingWindowTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest finds this function by the _data suffix and calls it before the test of the same
    // name, so the two must be renamed together.
    void explainsEachReadinessFailure_data() {
        QTest::addColumn<platform::Readiness>("readiness");
        QTest::addColumn<QStringList>("mentions");
        // Wraps a single problem in a report. The closing true marks the issue as one that blocks.
        const auto one = [](ReadinessProblem problem, std::string detail = {}) {
            return platform::Readiness{{ReadinessIssue{problem, std::move(detail), true}}};
        };
        QTest::newRow("no display") << one(ReadinessProblem::noDisplay) << QStringList{"找不到 X 顯示器", "X11"};
        QTest::newRow("wayland") << one(ReadinessProblem::waylandSession) << QStringList{"Wayland", "Xorg"};
        QTest::newRow("missing XTEST") << one(ReadinessProblem::missingExtension, "XTEST")
                                       << QStringList{"缺少「XTEST」擴充功能", "重新啟動 Tolva"};
        QTest::newRow("old XInput") << one(ReadinessProblem::extensionTooOld, "XInputExtension 2.0")
                                    << QStringList{"「XInputExtension 2.0」版本太舊", "更新 X 伺服器"};
        QTest::newRow("no input framework")
            << one(ReadinessProblem::noInputFramework) << QStringList{"fcitx5 或 IBus", "沒有回應"};
        QTest::newRow("other") << one(ReadinessProblem::other, "這個桌面不讓程式監聽按鍵")
                               << QStringList{"無法監聽按鍵：這個桌面不讓程式監聽按鍵", "自動開始監聽"};
        // A limitation that does not block comes after the one that does.
        QTest::newRow("blocking first")
            << platform::Readiness{{ReadinessIssue{ReadinessProblem::waylandSession, {}, false},
                                    ReadinessIssue{ReadinessProblem::missingExtension, "XKEYBOARD", true}}}
            << QStringList{"XKEYBOARD"};
    }

    // In the "blocking first" row the Wayland issue is listed first but does not block, so the
    // message has to name XKEYBOARD, the extension that does.
    void explainsEachReadinessFailure() {
        QFETCH(platform::Readiness, readiness);
        QFETCH(QStringList, mentions);
        std::vector<app::OnboardingAction> chosen;
        qt::OnboardingWindow window([&chosen](app::OnboardingAction action) { chosen.push_back(action); });
        window.setContent(app::readinessOnboarding(readiness));
        window.present();

        const QString message = window.message()->text();
        // Prints the whole message on failure, since the name of the row alone would not show
        // which wording came instead.
        for (const QString& mention : mentions) QVERIFY2(message.contains(mention), qPrintable(message));
        QCOMPARE(message.count('\n'), 1);  // what is missing, then what to do
        QVERIFY(window.isVisible());
        // isVisibleTo asks whether the button would show inside its window, so the answer does not
        // hang on the state of the window itself.
        QVERIFY(!window.secondButton()->isVisibleTo(&window));

        QCOMPARE(window.firstButton()->text(), QString("好"));
        QTest::keyClick(&window, Qt::Key_Return);  // the first button answers Return
        // Comparing the whole list also proves that one key press gives one action and not two.
        QCOMPARE(chosen, std::vector<app::OnboardingAction>{app::OnboardingAction::dismissOnboarding});
    }

    void runningMessageWithTwoButtons() {
        std::vector<app::OnboardingAction> chosen;
        qt::OnboardingWindow window([&chosen](app::OnboardingAction action) { chosen.push_back(action); });
        // An empty report has no issue to explain, which selects the running message.
        window.setContent(app::readinessOnboarding({}));
        window.present();
        QCOMPARE(window.message()->text(), QString("Tolva 運作中\n英文鍵盤打注音，連按兩下空白轉成中文。"));
        QCOMPARE(window.firstButton()->text(), QString("好"));
        QVERIFY(window.secondButton()->isVisibleTo(&window));
        QCOMPARE(window.secondButton()->text(), QString("稍後"));
        QTest::mouseClick(window.firstButton(), Qt::LeftButton);
        QTest::mouseClick(window.secondButton(), Qt::LeftButton);
        QVERIFY(window.close());  // the title bar's close button counts as "稍後"
        // First button, second button and title bar each add one action, and the three are equal
        // because both buttons carry dismissOnboarding here.
        QCOMPARE(chosen, std::vector<app::OnboardingAction>(3, app::OnboardingAction::dismissOnboarding));
    }
};

QTEST_MAIN(OnboardingWindowTest)
#include "onboarding_window_test.moc"
