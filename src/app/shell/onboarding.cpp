#include "app/shell/onboarding.h"

namespace tolva::app {

OnboardingContent onboardingContent(const AccessState& state) {
    const OnboardingButton later{"稍後", OnboardingAction::dismissOnboarding, false};
    const OnboardingButton openSettings{"打開系統設定", OnboardingAction::openAccessibility, true};
    if (state.live) {
        return {"Tolva 運作中\n英文鍵盤打注音，連按兩下空白轉成中文。",
                {"好", OnboardingAction::dismissOnboarding, true},
                later};
    }
    if (state.trusted) return {"輔助使用已開，但按鍵監聽還沒接上。\n請結束 Tolva 再開一次。", openSettings, later};
    if (!state.didPromptAccessibility) {
        return {"需要一次「輔助使用」授權。\n打開設定後把 Tolva 打開即可。", openSettings, later};
    }
    return {"設定開關若已打開仍無效：\n選 Tolva → − 移除 → ＋ 再加入 /Applications/Tolva.app → 打開開關", openSettings,
            later};
}

LaunchOnboarding launchOnboarding(const AccessState& state) {
    if (state.live) return {false, false, true};
    return {true, !state.trusted && !state.didPromptAccessibility, false};
}

bool shouldRequestSystemPrompt(bool trusted, std::optional<double> lastPromptAt, double now) {
    if (trusted) return false;
    return !lastPromptAt || now - *lastPromptAt >= kSystemPromptInterval;
}

}  // namespace tolva::app
