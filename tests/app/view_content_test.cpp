/*
 * Checks what the status panel, the settings form and the menu bar icon would show, as plain data
 * and text. The fixture's model runs on a simulated clock and loop. A case sets up the model, asks
 * a content function for a description, and compares either the rendered text or single rows
 * picked by position. Content is asked for after the setters have run, so it reflects them. The
 * icon cases need no model, since those functions take only flags.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/model/app_model.h"
#include "app/shell/settings_view_content.h"
#include "app/shell/status_icon.h"
#include "app/shell/status_panel_content.h"
#include "sim/sim_clock.h"
#include "sim/sim_main_loop.h"
#include "sim/sim_main_queue.h"

namespace tolva::app {
namespace {

class ViewContentTest : public testing::Test {
protected:
    // Declaration order matters: the queue is built on the clock, the loop on the queue and the
    // model on the loop, and destruction runs the other way round.
    sim::SimClock clock{1000.0};
    sim::SimMainQueue mainQueue{clock};
    sim::SimMainLoop loop{mainQueue};
    std::shared_ptr<AppModel> model = AppModel::make(loop);
};

TEST_F(ViewContentTest, StatusPanelRowsWithPauseConversionOff) {
    // A fresh model has pause conversion off, so the pause lengths get no row, and it has nothing
    // to undo, so that row carries (off).
    EXPECT_EQ(statusPanelText(statusPanelContent(*model)),
              "雙空白轉換 [on]\n"
              "停頓轉換 [off]\n"
              "轉完後切中文輸入法 [on]\n"
              "登入時啟動 [off]\n"
              "---\n"
              "手動轉換 Ctrl+Alt+C\n"
              "還原上一筆 Ctrl+Alt+Z (off)\n"
              "顯示說明…\n"
              "設定…\n"
              "---\n"
              "結束 Tolva Ctrl+Q\n");
}

TEST_F(ViewContentTest, StatusPanelShowsThePauseLengthsWhilePauseConversionIsOn) {
    model->setPauseOnIdle(true);
    model->setPauseSeconds(1.0);
    model->setCanUndo(true);
    const auto rows = statusPanelContent(*model);
    EXPECT_EQ(statusPanelText(rows),
              "雙空白轉換 [on]\n"
              "停頓轉換 [on]\n"
              "停頓秒數 1 秒\n"
              "  0.5 秒 0.7 秒 [1 秒] 1.5 秒 2 秒\n"
              "轉完後切中文輸入法 [on]\n"
              "登入時啟動 [off]\n"
              "---\n"
              "手動轉換 Ctrl+Alt+C\n"
              "還原上一筆 Ctrl+Alt+Z\n"
              "顯示說明…\n"
              "設定…\n"
              "---\n"
              "結束 Tolva Ctrl+Q\n");
    // Row 2 renders as two lines, so later rows sit one place earlier than their text: undo is row
    // 7 but the ninth line. std::get throws if a row holds another kind.
    const auto& pause = std::get<PauseSecondsRow>(rows[2]);
    EXPECT_EQ(pause.choices[4].seconds, 2.0);
    EXPECT_EQ(std::get<MenuRow>(rows[7]).action, ShellCommand::undoNow);
    EXPECT_EQ(std::get<SwitchRow>(rows[4]).onChange, ShellCommand::applyOpenAtLogin);
}

TEST_F(ViewContentTest, SettingsFormSectionsAndEnabling) {
    EXPECT_EQ(settingsViewText(settingsViewContent(*model)),
              "Tolva\n"
              "\n"
              "雙空白轉換 [on]\n"
              "停頓轉換 [off]\n"
              "轉完後切中文輸入法 [on]\n"
              "登入時啟動 [off]\n"
              "\n"
              "手動轉換 Ctrl+Alt+C\n"
              "還原上一筆 Ctrl+Alt+Z (off)\n"
              "\n"
              "顯示說明…\n"
              "編輯排除清單…\n");
    model->setPauseOnIdle(true);
    model->setCanUndo(true);
    const SettingsViewContent content = settingsViewContent(*model);
    // A wrong count ends the test here, because the checks below index into the sections without
    // bounds checks.
    ASSERT_EQ(content.sections.size(), 3u);
    const auto& choice = std::get<PauseSecondsChoice>(content.sections[0][2]);
    // The default pause of 0.7 seconds is the second length on offer, hence index 1.
    EXPECT_EQ(choice.selected, 1u);
    EXPECT_TRUE(std::get<FormButton>(content.sections[1][1]).enabled);
    EXPECT_EQ(std::get<FormButton>(content.sections[2][1]).action, ShellCommand::editExclusions);
}

TEST_F(ViewContentTest, PauseLengthOutsideThePresetsSelectsNoOption) {
    model->setPauseOnIdle(true);
    model->setPauseSeconds(0.8);
    // Taken by value on purpose: the content is a temporary that dies with this statement, so a
    // reference into it would dangle.
    const auto choice = std::get<PauseSecondsChoice>(settingsViewContent(*model).sections[0][2]);
    EXPECT_EQ(choice.selected, std::nullopt);
    // The panel's buttons use the 0.001 rule instead.
    model->setPauseSeconds(1.0004);
    EXPECT_EQ(std::get<PauseSecondsChoice>(settingsViewContent(*model).sections[0][2]).selected, std::nullopt);
    // 1.0004 lies 0.0004 from the preset 1, inside the panel's tolerance, so the button at index 2
    // is current while the form selects nothing.
    EXPECT_TRUE(pauseChoices(1.0004)[2].isCurrent);
}

TEST(StatusIcon, BadgeByLiveAndInputMethod) {
    EXPECT_EQ(badgeLabel(false, false), "!");
    EXPECT_EQ(badgeLabel(false, true), "!");
    EXPECT_EQ(badgeLabel(true, true), "注");
    EXPECT_EQ(badgeLabel(true, false), std::nullopt);
}

TEST(StatusIcon, CheckMarkTemplateWhenLiveOrangeLetterOtherwise) {
    const MenuBarIcon live = menuBarIcon(true);
    EXPECT_TRUE(live.isTemplate);
    EXPECT_EQ(live.strokeColor, IconColor::label);
    EXPECT_EQ(live.mark.points, (std::vector<IconPoint>{{5, 9}, {8, 6}, {13, 12}}));
    EXPECT_EQ(live.dot, std::nullopt);

    const MenuBarIcon off = menuBarIcon(false);
    EXPECT_FALSE(off.isTemplate);
    EXPECT_EQ(off.strokeColor, IconColor::orange);
    EXPECT_EQ(off.mark.points, (std::vector<IconPoint>{{9, 4.5}, {9, 10}}));
    // The dot is centred under the same x as the stroke: 8.2 plus half of 1.6 is 9.
    EXPECT_EQ(off.dot, (MenuBarIcon::Dot{8.2, 12.2, 1.6, 1.6}));
    EXPECT_EQ(off.circleInset, 1.2);
    EXPECT_EQ(off.circleLineWidth, 1.4);
}

}  // namespace
}  // namespace tolva::app
