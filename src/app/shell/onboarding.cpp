/*
 * Supplies the fixed usage message with two closing buttons, the first being the default.
 */
#include "app/shell/onboarding.h"

namespace tolva::app {

OnboardingContent runningOnboarding() {
    return {"Tolva 運作中\n英文鍵盤打注音，連按兩下空白轉成中文。",
            {"好", OnboardingAction::dismissOnboarding, true},
            {"稍後", OnboardingAction::dismissOnboarding, false}};
}

}  // namespace tolva::app
