#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "sim/running_applications.h"
#include "sim/sim_workspace.h"

namespace tolva::sim {

// The running applications of the simulated workspace, found by bundle identifier; activating one
// brings it to the front there.
class SimRunningApplications final : public RunningApplications {
public:
    explicit SimRunningApplications(SimWorkspace& workspace) : workspace_(workspace) {}

    std::vector<RunningApplication> runningApplications(std::string_view bundleIdentifier) const override;
    bool activate(const RunningApplication& application, ActivationOptions options) override;

    // The process has ended: it is no longer found, nor activated.
    void markEnded(std::int32_t processIdentifier) { ended_.insert(processIdentifier); }

    // Every successful activation, in order.
    const std::vector<RunningApplication>& activated() const { return activated_; }

private:
    SimWorkspace& workspace_;
    std::vector<RunningApplication> activated_;
    std::set<std::int32_t> ended_;
};

}  // namespace tolva::sim
