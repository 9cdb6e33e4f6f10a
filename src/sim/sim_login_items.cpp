/*
 * Counts each change request first, then either returns the set failure with the status untouched
 * or moves the status.
 */
#include "sim/sim_login_items.h"

namespace tolva::sim {

platform::LoginItemChange SimLoginItems::registerItem() {
    ++registerCalls_;
    if (failure_) return {failure_};
    status_ = afterRegistering_;
    return {};
}

platform::LoginItemChange SimLoginItems::unregisterItem() {
    ++unregisterCalls_;
    if (failure_) return {failure_};
    status_ = platform::LoginItemStatus::notRegistered;
    return {};
}

}  // namespace tolva::sim
