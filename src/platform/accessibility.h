#pragma once

namespace tolva::platform {

// Whether the user let this process watch and synthesize keystrokes.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isProcessTrusted() const = 0;

protected:
    AccessibilityTrust() = default;
};

}  // namespace tolva::platform
