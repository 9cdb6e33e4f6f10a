#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/login_item_service.h"

namespace tolva::sim {

// The login item of the simulated desktop. Registering enables it (or leaves it waiting for the
// user's approval, when so set), unregistering removes it; either can be made to fail.
class SimLoginItems final : public platform::LoginItemService {
public:
    platform::LoginItemStatus status() const override { return status_; }
    platform::LoginItemChange registerItem() override;
    platform::LoginItemChange unregisterItem() override;

    void setStatus(platform::LoginItemStatus status) { status_ = status; }
    // The status a successful registration leads to: enabled, or requiresApproval.
    void setStatusAfterRegistering(platform::LoginItemStatus status) { afterRegistering_ = status; }
    // Every change fails with this description while it is set; nothing lets changes work again.
    void setFailure(std::optional<std::string> errorDescription) { failure_ = std::move(errorDescription); }

    std::size_t registerCalls() const { return registerCalls_; }
    std::size_t unregisterCalls() const { return unregisterCalls_; }

private:
    platform::LoginItemStatus status_ = platform::LoginItemStatus::notRegistered;
    platform::LoginItemStatus afterRegistering_ = platform::LoginItemStatus::enabled;
    std::optional<std::string> failure_;
    std::size_t registerCalls_ = 0;
    std::size_t unregisterCalls_ = 0;
};

}  // namespace tolva::sim
