#include "app/shell/readiness_explanation.h"

#include <utility>

namespace tolva::app {

std::string readinessExplanation(const platform::ReadinessIssue& issue) {
    using platform::ReadinessProblem;
    switch (issue.problem) {
        case ReadinessProblem::noDisplay:
            return "找不到 X 顯示器，Tolva 無法監聽按鍵。\n"
                   "請在 X11 桌面工作階段中啟動 Tolva（登入畫面選「Xorg」或「X11」）。";
        case ReadinessProblem::waylandSession:
            return "這是 Wayland 工作階段，Tolva 只看得到經由 Xwayland 執行的 App。\n"
                   "要在所有 App 裡使用，請登出後改選「Xorg」工作階段，或改用 fcitx5 的 Tolva 模組。";
        case ReadinessProblem::missingExtension:
            return "X 伺服器缺少「" + issue.detail +
                   "」擴充功能，Tolva 無法監聽或送出按鍵。\n"
                   "請改用有這個擴充功能的 X 伺服器（Xorg 預設就有），再重新啟動 Tolva。";
        case ReadinessProblem::extensionTooOld:
            return "X 伺服器的「" + issue.detail +
                   "」版本太舊，Tolva 需要 XInput 2.2 以上。\n"
                   "請更新 X 伺服器（Xorg）後再重新啟動 Tolva。";
        case ReadinessProblem::noInputFramework:
            return "輸入法框架（fcitx5 或 IBus）沒有回應。\n"
                   "請啟動 fcitx5 或 IBus 後，再重新啟動 Tolva。";
        case ReadinessProblem::other: break;
    }
    // The detail says what in the panel's words. The pulse asks the check again four times a
    // second and starts the monitor once nothing blocks it, so no restart is needed.
    if (!issue.blocking) return "Tolva 可以監聽按鍵，但有一項限制：" + issue.detail + "\n其他功能照常運作。";
    return "Tolva 無法監聽按鍵：" + issue.detail + "\n問題排除後，Tolva 會自動開始監聽，不必重新啟動。";
}

namespace {

// A message with the single button "好" that closes the panel.
OnboardingContent explanationOnboarding(std::string message) {
    OnboardingContent content;
    content.message = std::move(message);
    content.first = {"好", OnboardingAction::dismissOnboarding, true};
    return content;
}

}  // namespace

OnboardingContent readinessOnboarding(const platform::Readiness& readiness) {
    if (readiness.issues.empty()) return runningOnboarding();
    const platform::ReadinessIssue* shown = &readiness.issues.front();
    for (const platform::ReadinessIssue& issue : readiness.issues) {
        if (issue.blocking) {
            shown = &issue;
            break;
        }
    }
    return explanationOnboarding(readinessExplanation(*shown));
}

OnboardingContent stoppedMonitorOnboarding() {
    return explanationOnboarding("Tolva 無法監聽按鍵：按鍵監聽沒有接上\n請結束 Tolva 再開一次。");
}

}  // namespace tolva::app
