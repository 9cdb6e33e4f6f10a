#pragma once

#include <string_view>
#include <vector>

#include "sim/workspace.h"

namespace tolva::sim {

// How an application is brought to the front.
enum class ActivationOptions {
    none,               // the system's cooperative activation
    ignoringOtherApps,  // in front even when another application is active
};

// Looking up running applications and bringing one of them to the front.
class RunningApplications {
public:
    virtual ~RunningApplications() = default;

    // Every running application with exactly this bundle identifier, in launch order.
    virtual std::vector<RunningApplication> runningApplications(std::string_view bundleIdentifier) const = 0;

    // Asks the system to bring the application to the front; false when it is not running.
    virtual bool activate(const RunningApplication& application, ActivationOptions options) = 0;

protected:
    RunningApplications() = default;
};

}  // namespace tolva::sim
