/*
 * Runs the simulate command on scripts and checks its exit status, its output and its error text.
 * Long scenarios come from script files in the examples folder, short ones are written in the
 * test, and both go through run_tolva. Scripts that print give one output line for each thing
 * printed, so the order of statements in a script fixes the index or position that a test
 * compares. The last test covers scripts that must stop, with the number of the line that failed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tolva.h"

// `tolva simulate` running the application itself: launch, its menus, panels and windows, quit.
namespace {

using tolva::cli_test::lines_of;
using tolva::cli_test::run_tolva;
using tolva::cli_test::TolvaRun;

TolvaRun simulate(const std::string& script) { return run_tolva({"simulate"}, script); }

// The script is named by a path in the arguments here, whereas simulate() hands its text to
// run_tolva as input.
TolvaRun simulateFile(const std::string& name) {
    return run_tolva({"simulate", std::string(TOLVA_SOURCE_DIR) + "/examples/" + name});
}

TEST(SimulateShell, LaunchFromEmptyPreferencesToLive) {
    const TolvaRun run = simulateFile("launch.tolvasim");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    // An assertion and not an expectation: the checks below index up to lines[17], and a shorter
    // output would be read past its end.
    ASSERT_EQ(lines.size(), 18u) << run.out;
    EXPECT_EQ(lines[0], "app running pid=502");
    // The desktop does not let the keys be watched: the onboarding says so; nothing is opened.
    EXPECT_EQ(lines[1],
              "onboarding shown \"Tolva 無法監聽按鍵：這個桌面不讓程式監聽按鍵\\n"
              "問題排除後，Tolva 會自動開始監聽，不必重新啟動。\" [\"好\"]");
    EXPECT_EQ(lines[2], "opened [] prompts=0");
    EXPECT_EQ(lines[3], "badge \"!\"");
    EXPECT_EQ(lines[4], "status-item orange-i");
    // Only part of the menu line is compared, so other items may change freely. The "(off)" after
    // a title marks an item that cannot be chosen.
    EXPECT_NE(lines[5].find("\"[ ] Tolva 在這個桌面還不能監聽按鍵，請看「顯示說明…」 (off)\",\"[ ] 顯示說明…\""),
              std::string::npos)
        << lines[5];
    EXPECT_EQ(lines[6], "login-item enabled registers=1");
    EXPECT_EQ(lines[7], "feedback none");
    // Allowed: live within a quarter second.
    EXPECT_EQ(lines[8],
              "model autoConvert=true pauseOnIdle=false pauseSeconds=0.7 switchToChineseIME=true openAtLogin=true "
              "isTrusted=true isTapRunning=true isLive=true imeBlocked=false canUndo=false "
              "feedback=none feedbackIsError=false");
    // The "!" badge and the orange icon seen before permission was given must both be gone once
    // the model reports isLive=true.
    EXPECT_EQ(lines[9], "badge none");
    EXPECT_EQ(lines[10], "status-item check-mark");
    EXPECT_TRUE(lines[11].starts_with("onboarding hidden ")) << lines[11];
    // The status text has several lines but is printed as one: its line breaks appear as a
    // backslash and an n, which keeps one print on one output line. The time is compared as a
    // literal, so the run must report a fixed clock and not the real one.
    EXPECT_EQ(lines[12],
              "status \"trusted=true\\ntap=true\\nlive=true\\nkeys=0\\nconverts=0\\nnote=\\npid=502\\n"
              "time=2025-01-01 00:00:00 +0000\\nevents=/tmp/tolva-events.log\\n--- recent ---\\n(empty)\"");
    EXPECT_EQ(lines[13], "field com.example.editor \"你好\"");
    EXPECT_NE(lines[14].find("\"[ ] 按鍵監聽：運作中（全 App 生效） (off)\",\"[ ] 顯示說明…\""), std::string::npos)
        << lines[14];
    // The closing quote right after the title matters: a disabled item would read "（Ctrl+Alt+Z）
    // (off)" and not match. So this proves that undo became available with the conversion.
    EXPECT_NE(lines[14].find("\"[ ] 還原上一筆（Ctrl+Alt+Z）\""), std::string::npos) << lines[14];
    // Quit, then a second launch: no second registration, nothing shown.
    EXPECT_EQ(lines[15], "app not-running");
    EXPECT_EQ(lines[16], "onboarding none");
    EXPECT_EQ(lines[17], "login-item enabled registers=1");
}

TEST(SimulateShell, CommandsMenusPanelsAndAlerts) {
    const TolvaRun run = simulateFile("shell_commands.tolvasim");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    // The whole output in order. An entry ends at its comma, and literals without a comma between
    // them are joined into one line, so a comma added or lost inside a long entry changes the
    // number of lines expected. The row of pause lengths is listed only while 停頓轉換 is on: the
    // first panel has it with [1.5 秒] selected, the second has 停頓轉換 [off] and no such row.
    const std::vector<std::string> want = {
        "app running pid=502",
        "feedback \"已關閉雙空白轉換\" error=false",
        "feedback \"停頓 1.5 秒 後自動轉\" error=false",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): long lines are literals joined on purpose
        "model autoConvert=false pauseOnIdle=true pauseSeconds=1.5 switchToChineseIME=true openAtLogin=true "
        "isTrusted=true isTapRunning=true isLive=true imeBlocked=false canUndo=false "
        "feedback=\"停頓 1.5 秒 後自動轉\" feedbackIsError=false",
        "feedback none",
        "panel shown [\"雙空白轉換 [off]\",\"停頓轉換 [on]\",\"停頓秒數 1.5 秒\",\"  0.5 秒 0.7 秒 1 秒 [1.5 秒] 2 "
        "秒\","
        "\"轉完後切中文輸入法 [on]\",\"登入時啟動 [on]\",\"---\",\"手動轉換 Ctrl+Alt+C\",\"還原上一筆 Ctrl+Alt+Z "
        "(off)\","
        "\"顯示說明…\",\"設定…\",\"---\",\"結束 Tolva Ctrl+Q\"]",
        "panel shown [\"雙空白轉換 [off]\",\"停頓轉換 [off]\",\"轉完後切中文輸入法 [on]\",\"登入時啟動 [on]\",\"---\","
        "\"手動轉換 Ctrl+Alt+C\",\"還原上一筆 Ctrl+Alt+Z (off)\",\"顯示說明…\",\"設定…\",\"---\",\"結束 Tolva "
        "Ctrl+Q\"]",
        "feedback \"轉完後不切輸入法\" error=false",
        "panel hidden [\"雙空白轉換 [off]\",\"停頓轉換 [off]\",\"轉完後切中文輸入法 [off]\",\"登入時啟動 "
        "[on]\",\"---\","
        "\"手動轉換 Ctrl+Alt+C\",\"還原上一筆 Ctrl+Alt+Z (off)\",\"顯示說明…\",\"設定…\",\"---\",\"結束 Tolva "
        "Ctrl+Q\"]",
        "settings shown [\"Tolva\",\"\",\"雙空白轉換 [off]\",\"停頓轉換 [on]\",\"停頓秒數: [0.5 秒] 0.7 秒 1 秒 1.5 秒 "
        "2 秒\","
        "\"轉完後切中文輸入法 [off]\",\"登入時啟動 [on]\",\"\",\"手動轉換 Ctrl+Alt+C\",\"還原上一筆 Ctrl+Alt+Z "
        "(off)\",\"\","
        "\"顯示說明…\",\"編輯排除清單…\"]",
        "exclusions [\"com.example.editor\"]",
        "editor shown \"com.example.editor\"",
        "exclusions [\"com.example.editor\",\"com.foo.Bar\"]",
        "feedback \"無法改登入時啟動\" error=true",
        "alert \"沒辦法改登入時啟動\" \"Operation not permitted\"",
        "model autoConvert=false pauseOnIdle=true pauseSeconds=0.5 switchToChineseIME=false openAtLogin=true "
        "isTrusted=true isTapRunning=true isLive=true imeBlocked=false canUndo=false "
        "feedback=\"無法改登入時啟動\" feedbackIsError=true",
        "alert \"Tolva 讀不到詞庫\" \"請重新安裝。lexicon.txt is missing its entries\"",
        "app not-running",
    };
    // Comparing the vectors whole also catches lines that are missing, extra or out of order.
    EXPECT_EQ(lines, want);
}

// Typing goes through the monitor that launch started, not one set up by the script. The six
// characters of su3cl3 give keys=6 and the Dock command gives converts=1. Undo then puts the typed
// keys back into the field in place of 你好.
TEST(SimulateShell, TheApplicationsMonitorWatchesTheKeysOnceLaunched) {
    const TolvaRun run = simulate(
        "launch\n"
        "type su3cl3\n"
        "dock 手動轉換現在這段（⌃⌥C）\n"
        "print field\n"
        "print feedback\n"
        "print monitor\n"
        "dock 還原上一筆（⌃⌥Z）\n"
        "print field\n"
        "print feedback\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "field com.example.editor \"你好\"\n"
              "feedback \"已送出手動轉換\" error=false\n"
              "monitor keys=6 converts=1 canUndo=true tap=true imeBlocked=false\n"
              "field com.example.editor \"su3cl3\"\n"
              "feedback \"已還原上一筆\" error=false\n");
}

// Runs one scenario twice, once with each set of titles. The status-item statement has to come
// before the panel statement, because controls of a hidden panel cannot be reached.
TEST(SimulateShell, ScriptsWithTheOlderTitlesStillReachTheirControls) {
    // The titles as scripts wrote them before the shortcuts were written the Linux way and the
    // permission command became the explanation.
    const TolvaRun older = simulate(
        "launch\n"
        "type su3cl3\n"
        "dock 手動轉換現在這段（⌃⌥C）\n"
        "status-item\n"
        "panel 打開輔助使用設定…\n"
        "print onboarding\n"
        "print field\n");
    ASSERT_EQ(older.status, 0) << older.err;
    const TolvaRun now = simulate(
        "launch\n"
        "type su3cl3\n"
        "dock 手動轉換現在這段（Ctrl+Alt+C）\n"
        "status-item\n"
        "panel 顯示說明…\n"
        "print onboarding\n"
        "print field\n");
    ASSERT_EQ(now.status, 0) << now.err;
    // Equal outputs show that both spellings reach the same controls. The literal below is still
    // needed, since two runs that went wrong in the same way would also be equal.
    EXPECT_EQ(older.out, now.out);
    EXPECT_EQ(now.out,
              "onboarding shown \"Tolva 運作中\\n英文鍵盤打注音，連按兩下空白轉成中文。\" [\"好\",\"稍後\"]\n"
              "field com.example.editor \"你好\"\n");
}

// The onboarding is printed on both sides of a 0.4 second wait: it is up at first and hidden
// afterwards, while the preview panel is showing at the end.
TEST(SimulateShell, PreviewPanelAndSecondLaunchAfterQuit) {
    const TolvaRun run = simulate(
        "trust off\n"
        "set didPromptAccessibility on\n"
        "launch --preview-panel\n"
        "print onboarding\n"
        "wait 0.4\n"
        "print onboarding\n"
        "print panel\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_TRUE(lines[0].starts_with("onboarding shown \"Tolva 無法監聽按鍵：")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("onboarding hidden ")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("panel shown preview [")) << lines[2];
}

// Walks the panel through its states. A launch while running shows it as a preview, the first icon
// click turns that into the ordinary panel and does not close it, the second click hides it, and
// reopen brings the preview back.
TEST(SimulateShell, ASecondStartBringsThePanelForwardAndTheIconTakesIt) {
    const TolvaRun run = simulate(
        "launch\n"
        "launch\n"
        "print panel\n"
        "status-item\n"
        "print panel\n"
        "status-item\n"
        "print panel\n"
        "reopen\n"
        "print panel\n"
        "print app\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_TRUE(lines[0].starts_with("panel shown preview [")) << lines[0];
    // The prefix tells the two forms apart: "panel shown preview [" does not begin with "panel
    // shown [".
    EXPECT_TRUE(lines[1].starts_with("panel shown [")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("panel hidden [")) << lines[2];
    EXPECT_TRUE(lines[3].starts_with("panel shown preview [")) << lines[3];
    EXPECT_EQ(lines[4], "app running pid=502");
}

TEST(SimulateShell, StatementsThatCannotRunStopTheScript) {
    // A script whose last statement must fail, and the message expected without the program's
    // prefix.
    struct Case {
        const char* script;
        const char* message;
    };
    // The statements before the last are set-up and must succeed, so the line number in a message
    // is also the number of lines in its script. The pause length is refused because its row is
    // absent while 停頓轉換 is off, as it is after a plain launch, and not because of the value 0.8.
    // Undo is disabled because nothing has been converted yet. A message about a Dock item quotes
    // the title as the script spelled it, old or new.
    const Case cases[] = {
        {"dock 結束 Tolva\n", "line 1: the application is not running"},
        {"print model\n", "line 1: the application is not running"},
        {"launch\ndock 沒有這項\n", "line 2: the Dock menu has no item \"沒有這項\""},
        {"launch\ndock 還原上一筆（⌃⌥Z）\n", "line 2: the Dock menu item \"還原上一筆（⌃⌥Z）\" is disabled"},
        {"launch\ndock 還原上一筆（Ctrl+Alt+Z）\n",
         "line 2: the Dock menu item \"還原上一筆（Ctrl+Alt+Z）\" is disabled"},
        {"launch\npanel 雙空白轉換 on\n", "line 2: the status panel is not shown"},
        {"launch\nstatus-item\npanel 雙空白轉換\n", "line 3: the switch \"雙空白轉換\" takes on or off"},
        {"launch\nstatus-item\npanel 停頓秒數 0.8\n", "line 3: no control \"停頓秒數\" is shown"},
        {"launch\nstatus-item\npanel 還原上一筆\n", "line 3: \"還原上一筆\" is disabled"},
        {"launch\neditor save\n", "line 2: the exclusion editor is not shown"},
        {"alert ok\n", "line 1: no alert is on screen"},
        {"engine fail\nlaunch\nlaunch\n", "line 3: an alert is waiting to be dismissed"},
        {"launch\nonboarding 好\n", "line 2: the onboarding panel is not shown"},
    };
    for (const auto& c : cases) {
        // Adds the script to a failure report; without it the cases of the loop could not be told
        // apart.
        SCOPED_TRACE(c.script);
        const TolvaRun run = simulate(c.script);
        EXPECT_EQ(run.status, 1);
        // Full equality, so the error output must hold this one line and nothing else.
        EXPECT_EQ(run.err, std::string("tolva simulate: ") + c.message + "\n");
    }
}

}  // namespace
