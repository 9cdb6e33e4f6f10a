#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/shell/onboarding.h"

namespace tolva::app {
namespace {

TEST(Onboarding, MessageAndFirstButtonByState) {
    struct Case {
        const char* name;
        AccessState state;
        std::string message, firstTitle;
        OnboardingAction firstAction;
    };
    const Case cases[] = {
        {"live",
         {true, true, false},
         "Tolva 運作中\n英文鍵盤打注音，連按兩下空白轉成中文。",
         "好",
         OnboardingAction::dismissOnboarding},
        {"live, prompted before",
         {true, true, true},
         "Tolva 運作中\n英文鍵盤打注音，連按兩下空白轉成中文。",
         "好",
         OnboardingAction::dismissOnboarding},
        {"trusted but no tap",
         {true, false, false},
         "輔助使用已開，但按鍵監聽還沒接上。\n請結束 Tolva 再開一次。",
         "打開系統設定",
         OnboardingAction::openAccessibility},
        {"trusted but no tap, prompted before",
         {true, false, true},
         "輔助使用已開，但按鍵監聽還沒接上。\n請結束 Tolva 再開一次。",
         "打開系統設定",
         OnboardingAction::openAccessibility},
        {"not trusted, never prompted",
         {false, false, false},
         "需要一次「輔助使用」授權。\n打開設定後把 Tolva 打開即可。",
         "打開系統設定",
         OnboardingAction::openAccessibility},
        {"not trusted, prompted before",
         {false, false, true},
         "設定開關若已打開仍無效：\n選 Tolva → − 移除 → ＋ 再加入 /Applications/Tolva.app → 打開開關",
         "打開系統設定",
         OnboardingAction::openAccessibility},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OnboardingContent content = onboardingContent(c.state);
        EXPECT_EQ(content.message, c.message);
        EXPECT_EQ(content.first.title, c.firstTitle);
        EXPECT_EQ(content.first.action, c.firstAction);
        EXPECT_TRUE(content.first.isDefault);
        EXPECT_EQ(content.second, (OnboardingButton{"稍後", OnboardingAction::dismissOnboarding, false}));
    }
}

TEST(Onboarding, LaunchDecision) {
    struct Case {
        const char* name;
        AccessState state;
        LaunchOnboarding want;
    };
    const Case cases[] = {
        {"live: nothing shown, flag stored", {true, true, false}, {false, false, true}},
        {"first launch without permission: shown and settings opened", {false, false, false}, {true, true, false}},
        {"later launch without permission: shown, waits for the button", {false, false, true}, {true, false, false}},
        {"trusted but the tap failed: shown, settings not opened", {true, false, false}, {true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(launchOnboarding(c.state), c.want);
    }
}

TEST(Onboarding, SystemPromptAtMostOnceIn600Seconds) {
    struct Case {
        const char* name;
        bool trusted;
        std::optional<double> last;
        double now;
        bool want;
    };
    const Case cases[] = {
        {"never asked", false, std::nullopt, 1000, true}, {"trusted", true, std::nullopt, 1000, false},
        {"30 s ago", false, 1000, 1030, false},           {"599.9 s ago", false, 1000, 1599.9, false},
        {"600 s ago", false, 1000, 1600, true},           {"long ago", false, 1000, 5000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shouldRequestSystemPrompt(c.trusted, c.last, c.now), c.want);
    }
}

}  // namespace
}  // namespace tolva::app
