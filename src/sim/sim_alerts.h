#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/modal_alert.h"

namespace tolva::sim {

// Modal alerts of the simulated desktop: an alert stays up until the user dismisses it, and only
// then does the code waiting for it go on.
class SimAlerts final : public platform::ModalAlerts {
public:
    void runModal(const platform::Alert& alert, std::function<void()> afterDismiss) override;

    // The alert on screen, if any.
    std::optional<platform::Alert> current() const;
    // Dismisses the alert on screen and runs what waited for it; false when none is up.
    bool dismiss();
    // Every alert ever shown, in order.
    const std::vector<platform::Alert>& shown() const { return shown_; }

private:
    struct Pending {
        platform::Alert alert;
        std::function<void()> afterDismiss;
    };
    std::deque<Pending> pending_;
    std::vector<platform::Alert> shown_;
};

}  // namespace tolva::sim
