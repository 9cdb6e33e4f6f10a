/*
 * Checks the dock menu as plain data: each test fills a DockMenuState, passes it to buildDockMenu
 * and reads titles, check marks, enabled flags and actions from the returned Menu. The tests start
 * from liveState() and change just the fields under test, so whatever they leave alone keeps its
 * default. Apart from the search by title they address items by fixed position, and the first test
 * pins the whole order; inserting or moving an item therefore shifts the indexes the other tests
 * rely on.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/dock_menu.h"

namespace tolva::app {
namespace {

using platform::LoginItemStatus;
using platform::RunningApplication;

const RunningApplication kTerminal{"com.apple.Terminal", "終端機", 600};

// Sets only what makes the menu count as live, plus a front application. The conversion settings,
// canUndo and the login status stay at their defaults, which is why the first test expects 0.7 秒
// ticked and the undo item off.
DockMenuState liveState() {
    DockMenuState state;
    state.trusted = true;
    state.hasMonitor = true;
    state.tapRunning = true;
    state.frontmostApplication = kTerminal;
    return state;
}

// menuText gives one line per item: [x] for a tick, (off) for a disabled item, --- for a separator
// and two spaces of indent for a submenu entry. One string thus pins order, titles and state
// together.
TEST(DockMenu, ItemsInOrderWithSeparatorsForTheLiveState) {
    const Menu menu = buildDockMenu(liveState());
    EXPECT_EQ(menuText(menu),
              "[x] 雙空白轉換\n"
              "[ ] 停頓轉換\n"
              "[ ] 停頓秒數\n"
              "  [ ] 0.5 秒\n"
              "  [x] 0.7 秒\n"
              "  [ ] 1 秒\n"
              "  [ ] 1.5 秒\n"
              "  [ ] 2 秒\n"
              "[x] 轉完後切中文輸入法\n"
              "[ ] 手動轉換現在這段（⌃⌥C）\n"
              "[ ] 還原上一筆（⌃⌥Z） (off)\n"
              "---\n"
              "[ ] 排除「終端機」\n"
              "[ ] 編輯排除清單…\n"
              "---\n"
              "[ ] 登入時啟動\n"
              "---\n"
              "[ ] 輔助使用權限：已允許（全 App 生效） (off)\n"
              "[ ] 重新打開輔助使用設定…\n"
              "[ ] 顯示權限說明…\n"
              "---\n"
              "[ ] 結束 Tolva\n");

    // Top-level entries only. The text above has 22 lines, five of them presets in the submenu,
    // which leaves 17 here; separators, the submenu's parent and the permission line carry none.
    const std::vector<MenuAction> actions = {
        MenuAction::toggleAuto,
        MenuAction::togglePauseOnIdle,
        MenuAction::none,
        MenuAction::toggleSwitchToChineseIME,
        MenuAction::convertNow,
        MenuAction::undoNow,
        MenuAction::none,
        MenuAction::excludeFront,
        MenuAction::editExclusions,
        MenuAction::none,
        MenuAction::toggleLogin,
        MenuAction::none,
        MenuAction::none,
        MenuAction::openAccessibility,
        MenuAction::forceShowOnboarding,
        MenuAction::none,
        MenuAction::quit,
    };
    // Has to be fatal: the loop indexes actions by menu position and would read past its end if
    // the menu had grown.
    ASSERT_EQ(menu.size(), actions.size());
    for (std::size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu[i].action, actions[i]);
    }
    for (const MenuItem& preset : menu[2].submenu) {
        EXPECT_EQ(preset.action, MenuAction::selectPauseSeconds);
        EXPECT_TRUE(preset.representedObject.has_value());
    }
    // Index 2 is the 1 秒 entry, so the value carried is the length in seconds and not the
    // position.
    EXPECT_EQ(menu[2].submenu[2].representedObject, 1.0);
}

// Without trust the line asks for the permission, with or without a monitor. With trust but no
// running tap it asks for a restart, again with or without a monitor. Only the live case gives the
// settings item its reopen wording.
TEST(DockMenu, PermissionLineAndSettingsItemFollowTrustAndTap) {
    struct Case {
        const char* name;
        bool trusted, hasMonitor, tapRunning;
        std::string line, settingsItem;
    };
    const Case cases[] = {
        {"not trusted", false, true, false, "Tolva 尚未開啟輔助使用，請到「系統設定 → 隱私權與安全性 → 輔助使用」",
         "打開系統設定"},
        {"not trusted, no monitor", false, false, false,
         "Tolva 尚未開啟輔助使用，請到「系統設定 → 隱私權與安全性 → 輔助使用」", "打開系統設定"},
        {"trusted but no tap", true, true, false, "輔助使用已開，但按鍵監聽失敗＝請關掉再開一次 Tolva", "打開系統設定"},
        {"trusted without a monitor", true, false, false, "輔助使用已開，但按鍵監聽失敗＝請關掉再開一次 Tolva",
         "打開系統設定"},
        {"live", true, true, true, "輔助使用權限：已允許（全 App 生效）", "重新打開輔助使用設定…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DockMenuState state = liveState();
        state.trusted = c.trusted;
        state.hasMonitor = c.hasMonitor;
        state.tapRunning = c.tapRunning;
        const Menu menu = buildDockMenu(state);
        EXPECT_EQ(menu[12].title, c.line);
        // The line only informs, so it is disabled and has no action, while the item below it
        // stays usable in all five cases.
        EXPECT_FALSE(menu[12].enabled);
        EXPECT_EQ(menu[12].action, MenuAction::none);
        EXPECT_EQ(menu[13].title, c.settingsItem);
        EXPECT_TRUE(menu[13].enabled);
    }
}

TEST(DockMenu, ExcludeItemNamesTheFrontApplication) {
    struct Case {
        const char* name;
        std::optional<RunningApplication> front;
        std::string title;
        bool enabled;
    };
    const Case cases[] = {
        {"another application", kTerminal, "排除「終端機」", true},
        {"this application in front", RunningApplication{"app.tolva.mac", "Tolva", 42}, "排除「Tolva」", false},
        {"no front application", std::nullopt, "排除「目前的 App」", false},
        {"front application without a name", RunningApplication{"com.foo.Bar", std::nullopt, 7}, "排除「目前的 App」",
         true},
        {"front application without a bundle identifier", RunningApplication{std::nullopt, "tool", 8}, "排除「tool」",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DockMenuState state = liveState();
        state.frontmostApplication = c.front;
        const Menu menu = buildDockMenu(state);
        EXPECT_EQ(menu[7].title, c.title);
        EXPECT_EQ(menu[7].enabled, c.enabled);
    }
}

// Both flags are required: canUndo without a monitor still leaves the item disabled.
TEST(DockMenu, UndoNeedsAMonitorThatCanUndo) {
    struct Case {
        bool hasMonitor, canUndo, enabled;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        DockMenuState state = liveState();
        state.hasMonitor = c.hasMonitor;
        state.canUndo = c.canUndo;
        EXPECT_EQ(buildDockMenu(state)[5].enabled, c.enabled) << c.hasMonitor << c.canUndo;
    }
}

TEST(DockMenu, CheckMarksFollowTheSettingsAndTheLoginItem) {
    DockMenuState state = liveState();
    // These three values are the opposite of the defaults seen in the first test, so a menu that
    // ignored the state would fail here.
    state.autoConvert = false;
    state.pauseOnIdle = true;
    state.switchToChineseIME = false;
    // Only enabled ticks the login item; requiresApproval leaves it unticked, just like
    // notRegistered and notFound.
    for (LoginItemStatus status : {LoginItemStatus::notRegistered, LoginItemStatus::enabled,
                                   LoginItemStatus::requiresApproval, LoginItemStatus::notFound}) {
        state.loginItemStatus = status;
        const Menu menu = buildDockMenu(state);
        EXPECT_FALSE(menu[0].checked);
        EXPECT_TRUE(menu[1].checked);
        EXPECT_FALSE(menu[3].checked);
        EXPECT_EQ(menu[10].checked, status == LoginItemStatus::enabled);
    }
}

// The presets are 0.5, 0.7, 1, 1.5 and 2. A stored 1.0009 is 0.0009 away from 1 and ticks it,
// while 1.0011 is 0.0011 away and ticks nothing; 1.4995 ticks 1.5 from below. A length between
// presets, such as 0.8, leaves all five unticked.
TEST(DockMenu, PauseLengthCheckedWithinAThousandth) {
    struct Case {
        double stored;
        std::vector<bool> checked;
    };
    const Case cases[] = {
        {0.5, {true, false, false, false, false}},     {1.0009, {false, false, true, false, false}},
        {1.0011, {false, false, false, false, false}}, {0.8, {false, false, false, false, false}},
        {1.4995, {false, false, false, true, false}},  {3.0, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        DockMenuState state = liveState();
        state.pauseSeconds = c.stored;
        const Menu lengths = buildDockMenu(state)[2].submenu;
        ASSERT_EQ(lengths.size(), c.checked.size());
        for (std::size_t i = 0; i < lengths.size(); ++i) EXPECT_EQ(lengths[i].checked, c.checked[i]) << i;
    }
}

// 1.5 秒 exists only under the pause lengths, so finding it proves that the search descends. The
// --- printed by menuText is not a title that can be found, and a failed search gives a null
// pointer that callers must check.
TEST(DockMenu, FindsItemsByTitleInSubmenus) {
    const Menu menu = buildDockMenu(liveState());
    ASSERT_NE(findMenuItem(menu, "1.5 秒"), nullptr);
    EXPECT_EQ(findMenuItem(menu, "1.5 秒")->representedObject, 1.5);
    EXPECT_EQ(findMenuItem(menu, "結束 Tolva")->action, MenuAction::quit);
    EXPECT_EQ(findMenuItem(menu, "---"), nullptr);
    EXPECT_EQ(findMenuItem(menu, "nothing"), nullptr);
}

}  // namespace
}  // namespace tolva::app
