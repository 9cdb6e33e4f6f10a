/*
 * Turns a snapshot of the application's state into the Dock menu, without reading anything live.
 * buildDockMenu puts the items in display order, while small helpers word the exclusion and
 * permission lines and decide whether the front application can be excluded.
 */
#include "app/shell/dock_menu.h"

#include "app/model/own_application.h"
#include "app/model/settings_store.h"

namespace tolva::app {

namespace {

std::string excludeTitle(const std::optional<platform::RunningApplication>& front) {
    const bool named = front && front->localizedName;
    return "排除「" + (named ? *front->localizedName : std::string("目前的 App")) + "」";
}

// Stricter than the title needs: an application with a name but no bundle identifier is named in
// the item, yet the item stays disabled.
bool canExclude(const std::optional<platform::RunningApplication>& front) {
    return front && front->bundleIdentifier && !isOwnApplication(*front->bundleIdentifier);
}

}  // namespace

// Missing trust is tested first, so trusted = false gives the first sentence even with tapRunning
// = true. The last sentence is left for trust without a running tap.
std::string permissionLine(bool trusted, bool tapRunning) {
    if (!trusted) return "Tolva 尚未開啟輔助使用，請到「系統設定 → 隱私權與安全性 → 輔助使用」";
    if (tapRunning) return "輔助使用權限：已允許（全 App 生效）";
    return "輔助使用已開，但按鍵監聽失敗＝請關掉再開一次 Tolva";
}

Menu buildDockMenu(const DockMenuState& state) {
    const bool tapRunning = state.hasMonitor && state.tapRunning;
    // The parent item carries no action; the choices, each with its own action, sit in the
    // submenu.
    MenuItem lengths = menuItem("停頓秒數", MenuAction::none);
    lengths.submenu = pauseLengthMenu(state.pauseSeconds);

    return Menu{
        menuItem("雙空白轉換", MenuAction::toggleAuto, state.autoConvert),
        menuItem("停頓轉換", MenuAction::togglePauseOnIdle, state.pauseOnIdle),
        std::move(lengths),
        menuItem("轉完後切中文輸入法", MenuAction::toggleSwitchToChineseIME, state.switchToChineseIME),
        menuItem("手動轉換現在這段（⌃⌥C）", MenuAction::convertNow),
        menuItem("還原上一筆（⌃⌥Z）", MenuAction::undoNow, false, state.hasMonitor && state.canUndo),
        MenuItem::separator(),
        menuItem(excludeTitle(state.frontmostApplication), MenuAction::excludeFront, false,
                 canExclude(state.frontmostApplication)),
        menuItem("編輯排除清單…", MenuAction::editExclusions),
        MenuItem::separator(),
        menuItem("登入時啟動", MenuAction::toggleLogin, state.loginItemStatus == platform::LoginItemStatus::enabled),
        MenuItem::separator(),
        menuItem(permissionLine(state.trusted, tapRunning), MenuAction::none, false, false),
        menuItem(state.trusted && tapRunning ? "重新打開輔助使用設定…" : "打開系統設定", MenuAction::openAccessibility),
        menuItem("顯示權限說明…", MenuAction::forceShowOnboarding),
        MenuItem::separator(),
        menuItem("結束 Tolva", MenuAction::quit),
    };
}

}  // namespace tolva::app
