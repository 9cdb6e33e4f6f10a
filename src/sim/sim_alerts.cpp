/*
 * Queues alerts with their callbacks without waiting; dismissing runs the oldest one's callback.
 */
#include "sim/sim_alerts.h"

namespace tolva::sim {

void SimAlerts::runModal(const platform::Alert& alert, std::function<void()> afterDismiss) {
    shown_.push_back(alert);
    pending_.push_back({alert, std::move(afterDismiss)});
}

std::optional<platform::Alert> SimAlerts::current() const {
    if (pending_.empty()) return std::nullopt;
    return pending_.front().alert;
}

bool SimAlerts::dismiss() {
    if (pending_.empty()) return false;
    // Moved out and popped before the call, so a callback that shows or dismisses alerts finds the
    // queue already advanced.
    auto afterDismiss = std::move(pending_.front().afterDismiss);
    pending_.pop_front();
    if (afterDismiss) afterDismiss();
    return true;
}

}  // namespace tolva::sim
