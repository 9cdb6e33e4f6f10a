/*
 * Turns a list of menu items into Qt actions, finishing an item's children before going on to its
 * next sibling.
 */
#include "qt/status_menu.h"

#include <QMenu>

namespace tolva::qt {

void fillMenu(QMenu& menu, const app::Menu& items, const std::function<void(const app::MenuItem&)>& choose) {
    for (const app::MenuItem& item : items) {
        if (item.isSeparator) {
            menu.addSeparator();
            continue;
        }
        const QString title = QString::fromStdString(item.title);
        // An item with children becomes only a submenu: its own check mark and action are not
        // used.
        if (!item.submenu.empty()) {
            QMenu* submenu = menu.addMenu(title);
            submenu->setEnabled(item.enabled);
            fillMenu(*submenu, item.submenu, choose);
            continue;
        }
        QAction* action = menu.addAction(title);
        action->setEnabled(item.enabled);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (item.action != app::MenuAction::none) {
            // The item is captured by value, because the list may be a temporary that is gone when
            // the user picks. With the menu as context, the connection ends with it.
            QObject::connect(action, &QAction::triggered, &menu, [choose, item] { choose(item); });
        }
    }
}

}  // namespace tolva::qt
