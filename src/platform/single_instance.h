#pragma once

#include <functional>
#include <string>

namespace tolva::platform {

enum class InstanceClaim {
    claimed,         // this process is the one instance
    alreadyRunning,  // another instance runs; it was asked to come forward
    failed,          // the claim could not be made; `SingleInstance::failure()` says why
};

// One running instance per user and display (a lock or a bus name). Claiming again after a success
// changes nothing; the claim is released on release() or when the process ends, a crash included.
class SingleInstance {
public:
    virtual ~SingleInstance() = default;

    virtual InstanceClaim claim() = 0;
    virtual void release() = 0;
    virtual std::string failure() const = 0;

    // Runs on the main thread when a later launch asked this instance to come forward.
    virtual void onActivationRequest(std::function<void()> handler) = 0;

protected:
    SingleInstance() = default;
};

}  // namespace tolva::platform
