#pragma once

namespace tolva::platform {

// The system's own dialog that asks the user to grant this process the Accessibility permission.
class AccessibilityPrompt {
public:
    virtual ~AccessibilityPrompt() = default;
    // Shows the dialog when the process is not trusted; whether the user answers is not waited for.
    virtual void requestTrustWithPrompt() = 0;

protected:
    AccessibilityPrompt() = default;
};

}  // namespace tolva::platform
