#pragma once

#include <functional>
#include <string>

namespace tolva::platform {

// A warning with one button that stops the application until the user dismisses it.
struct Alert {
    std::string messageText;      // the bold first line
    std::string informativeText;  // the smaller text below it
    bool operator==(const Alert&) const = default;
};

class ModalAlerts {
public:
    virtual ~ModalAlerts() = default;

    // Shows the alert modally. `afterDismiss` runs once, on the main thread, when the user has
    // dismissed it; nothing else of the application runs while the alert is up.
    virtual void runModal(const Alert& alert, std::function<void()> afterDismiss) = 0;

protected:
    ModalAlerts() = default;
};

}  // namespace tolva::platform
