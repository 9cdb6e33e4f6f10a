#include "app/shell/status_menu.h"

#include "app/model/own_application.h"
#include "app/model/settings_store.h"

namespace tolva::app {

namespace {

std::string excludeTitle(const std::optional<platform::FocusedApplication>& focused) {
    const bool named = focused && !focused->name.empty();
    return std::string("排除「").append(named ? focused->name : std::string("目前的 App")).append("」");
}

bool canExclude(const std::optional<platform::FocusedApplication>& focused) {
    return focused && !focused->identifier.empty() && !isOwnApplication(focused->identifier);
}

}  // namespace

std::string monitorStateLine(bool ready, bool running) {
    if (!ready) return "Tolva 在這個桌面還不能監聽按鍵，請看「顯示說明…」";
    if (running) return "按鍵監聽：運作中（全 App 生效）";
    return "按鍵監聽失敗＝請關掉再開一次 Tolva";
}

Menu buildStatusMenu(const StatusMenuState& state) {
    const bool running = state.hasMonitor && state.running;
    MenuItem lengths = menuItem("停頓秒數", MenuAction::none);
    lengths.submenu = pauseLengthMenu(state.pauseSeconds);

    return Menu{
        menuItem("雙空白轉換", MenuAction::toggleAuto, state.autoConvert),
        menuItem("停頓轉換", MenuAction::togglePauseOnIdle, state.pauseOnIdle),
        std::move(lengths),
        menuItem("轉完後切中文輸入法", MenuAction::toggleSwitchToChineseIME, state.switchToChineseIME),
        menuItem("手動轉換現在這段（Ctrl+Alt+C）", MenuAction::convertNow),
        menuItem("還原上一筆（Ctrl+Alt+Z）", MenuAction::undoNow, false, state.hasMonitor && state.canUndo),
        MenuItem::separator(),
        menuItem(excludeTitle(state.focusedApplication), MenuAction::excludeFront, false,
                 canExclude(state.focusedApplication)),
        menuItem("編輯排除清單…", MenuAction::editExclusions),
        MenuItem::separator(),
        menuItem("登入時啟動", MenuAction::toggleLogin, state.openAtLogin),
        MenuItem::separator(),
        menuItem(monitorStateLine(state.ready, running), MenuAction::none, false, false),
        menuItem("顯示說明…", MenuAction::forceShowOnboarding),
        MenuItem::separator(),
        menuItem("結束 Tolva", MenuAction::quit),
    };
}

}  // namespace tolva::app
