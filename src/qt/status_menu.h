#pragma once

#include <functional>

#include "app/shell/menu.h"

class QMenu;

namespace tolva::qt {

// Fills the menu with the items, in order: separators, check marks, disabled items and submenus
// as the items say. Choosing an item calls `choose` with it.
void fillMenu(QMenu& menu, const app::Menu& items, const std::function<void(const app::MenuItem&)>& choose);

}  // namespace tolva::qt
