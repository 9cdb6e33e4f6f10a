/*
 * Pins the exact wording and buttons of the messages that tell the user whether the monitor runs
 * and, if not, what to do. One function turns a readiness report into a message and falls back to
 * the running text when there are no issues; another covers a monitor that stands still although
 * nothing blocks it. Whole texts are compared, so a change of wording has to be made here too.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/shell/onboarding.h"
#include "app/shell/readiness_explanation.h"

namespace tolva::app {
namespace {

using platform::Readiness;
using platform::ReadinessIssue;
using platform::ReadinessProblem;

const OnboardingButton kOk{"好", OnboardingAction::dismissOnboarding, true};

TEST(Onboarding, RunningSaysHowToUseItWithTwoButtons) {
    const OnboardingContent content = runningOnboarding();
    EXPECT_EQ(content.message, "Tolva 運作中\n英文鍵盤打注音，連按兩下空白轉成中文。");
    EXPECT_EQ(content.first, kOk);
    EXPECT_EQ(content.second, (OnboardingButton{"稍後", OnboardingAction::dismissOnboarding, false}));
    // A report without issues gives the same content, both buttons included.
    EXPECT_EQ(readinessOnboarding({}), content);
}

TEST(Onboarding, ExplainsTheFirstBlockingIssueElseTheFirstWithOneButton) {
    struct Case {
        const char* name;
        Readiness readiness;
        std::string message;
    };
    // The last field of an issue says whether it blocks. In the first case Xwayland is listed
    // first with false and XTEST second with true, so XTEST is explained; a limit gets its turn
    // only when nothing blocks.
    const Case cases[] = {
        {"the blocking issue, though listed second",
         {{{ReadinessProblem::waylandSession, "Xwayland", false}, {ReadinessProblem::missingExtension, "XTEST", true}}},
         "X 伺服器缺少「XTEST」擴充功能，Tolva 無法監聽或送出按鍵。\n"
         "請改用有這個擴充功能的 X 伺服器（Xorg 預設就有），再重新啟動 Tolva。"},
        {"nothing blocks: the limit",
         {{{ReadinessProblem::waylandSession, "Xwayland", false}}},
         "這是 Wayland 工作階段，Tolva 只看得到經由 Xwayland 執行的 App。\n"
         "要在所有 App 裡使用，請登出後改選「Xorg」工作階段，或改用 fcitx5 的 Tolva 模組。"},
        // An issue of no known kind is said in its own words; the pulse starts the monitor once it
        // is gone, so no restart is asked for.
        {"another blocking issue",
         {{{ReadinessProblem::other, "這個桌面不讓程式監聽按鍵", true}}},
         "Tolva 無法監聽按鍵：這個桌面不讓程式監聽按鍵\n問題排除後，Tolva 會自動開始監聽，不必重新啟動。"},
        {"another limit",
         {{{ReadinessProblem::other, "沒有視窗管理員", false}}},
         "Tolva 可以監聽按鍵，但有一項限制：沒有視窗管理員\n其他功能照常運作。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OnboardingContent content = readinessOnboarding(c.readiness);
        EXPECT_EQ(content.message, c.message);
        EXPECT_EQ(content.first, kOk);
        // A default-made button stands for no second button.
        EXPECT_EQ(content.second, OnboardingButton{});
    }
}

TEST(Onboarding, AMonitorThatDoesNotRunThoughNothingBlocksItAsksForARestart) {
    const OnboardingContent content = stoppedMonitorOnboarding();
    // Unlike the blocking issue of kind other, whose text promises an automatic start, this one
    // tells the user to quit and open the program again.
    EXPECT_EQ(content.message, "Tolva 無法監聽按鍵：按鍵監聽沒有接上\n請結束 Tolva 再開一次。");
    EXPECT_EQ(content.first, kOk);
    EXPECT_EQ(content.second, OnboardingButton{});
}

}  // namespace
}  // namespace tolva::app
