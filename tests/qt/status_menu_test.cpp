/*
 * Checks how fillMenu turns a list of menu items into the actions of a QMenu. One test compares
 * actions and items position by position, and the other triggers actions and looks at the items
 * handed to the callback. Single actions are looked up by their full title, including the shortcut
 * written in it.
 */
#include <QMenu>
#include <QtTest>

#include "app/shell/status_menu.h"
#include "qt/status_menu.h"

using namespace tolva;

namespace {

// Searches one level only, so entries of a submenu need a call on that submenu. Gives null when no
// title matches.
QAction* actionTitled(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) return action;
    }
    return nullptr;
}

}  // namespace

class StatusMenuTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheItemsAsTheyAre() {
        app::StatusMenuState state;
        // 1.5 is one of the lengths on offer, so one entry of the submenu can carry the check
        // mark.
        state.pauseSeconds = 1.5;
        state.ready = true;
        state.hasMonitor = true;
        state.running = true;
        const app::Menu items = app::buildStatusMenu(state);
        QMenu menu;
        qt::fillMenu(menu, items, [](const app::MenuItem&) {});

        // The sizes have to agree first, because the loop uses the items' indexes for the actions.
        // Separators count on both sides.
        QCOMPARE(menu.actions().size(), static_cast<qsizetype>(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            const QAction* action = menu.actions()[static_cast<qsizetype>(i)];
            QCOMPARE(action->isSeparator(), items[i].isSeparator);
            // For a separator the kind is all that is compared; title and state mean nothing
            // there.
            if (items[i].isSeparator) continue;
            QCOMPARE(action->text(), QString::fromStdString(items[i].title));
            QCOMPARE(action->isEnabled(), items[i].enabled);
            QCOMPARE(action->isChecked(), items[i].checked);
        }
        QVERIFY(actionTitled(menu, "雙空白轉換")->isChecked());
        QVERIFY(!actionTitled(menu, "還原上一筆（Ctrl+Alt+Z）")->isEnabled());

        QMenu* lengths = actionTitled(menu, "停頓秒數")->menu();
        QVERIFY(lengths);
        QCOMPARE(lengths->actions().size(), 5);
        // The check mark follows the state's 1.5, so the entry for 0.7 must stay without one.
        QVERIFY(actionTitled(*lengths, "1.5 秒")->isChecked());
        QVERIFY(!actionTitled(*lengths, "0.7 秒")->isChecked());
    }

    void choosingAnItemHandsItBack() {
        const app::Menu items = app::buildStatusMenu({});
        std::vector<app::MenuItem> chosen;
        QMenu menu;
        qt::fillMenu(menu, items, [&chosen](const app::MenuItem& item) { chosen.push_back(item); });

        // trigger() has the effect of a click without opening the menu.
        actionTitled(menu, "手動轉換現在這段（Ctrl+Alt+C）")->trigger();
        actionTitled(*actionTitled(menu, "停頓秒數")->menu(), "2 秒")->trigger();
        QCOMPARE(chosen.size(), std::size_t{2});
        QCOMPARE(chosen[0].action, app::MenuAction::convertNow);
        QCOMPARE(chosen[1].action, app::MenuAction::selectPauseSeconds);
        // The chosen length travels in the item as a number, so the receiver need not read it out
        // of the title "2 秒".
        QCOMPARE(chosen[1].representedObject, std::optional<double>(2.0));
    }
};

QTEST_MAIN(StatusMenuTest)
#include "status_menu_test.moc"
