#pragma once

#include <optional>
#include <string>

namespace tolva::platform {

// The registration of this application as a login item. Only `enabled` means it opens at login.
enum class LoginItemStatus {
    notRegistered = 0,
    enabled = 1,
    requiresApproval = 2,
    notFound = 3,
};

// What a registration change did: nothing on success, else the system's description of the error.
struct LoginItemChange {
    std::optional<std::string> errorDescription;
    bool succeeded() const { return !errorDescription.has_value(); }
};

// The main application's login item.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    virtual LoginItemStatus status() const = 0;
    [[nodiscard]] virtual LoginItemChange registerItem() = 0;
    [[nodiscard]] virtual LoginItemChange unregisterItem() = 0;

protected:
    LoginItemService() = default;
};

}  // namespace tolva::platform
