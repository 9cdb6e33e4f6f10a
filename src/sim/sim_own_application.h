#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "sim/sim_workspace.h"

namespace tolva::sim {

// This program as an application of the simulated desktop: it has its own entry in the workspace,
// so activating it makes it the frontmost application. Termination is only recorded; whoever runs
// the application carries it out (shut-down callback, then the end of the process).
class SimOwnApplication final : public platform::Application {
public:
    // `self` is this program's entry in the workspace; both must outlive this object.
    SimOwnApplication(SimWorkspace& workspace, SimApplication& self, std::vector<std::string> arguments);

    std::int32_t processIdentifier() const override { return self_.processIdentifier(); }
    std::vector<std::string> arguments() const override { return arguments_; }
    void setActivationPolicy(platform::ActivationPolicy policy) override { activationPolicy_ = policy; }
    void activate(platform::ActivationOptions options) override;
    void terminate() override { ++terminateRequests_; }
    void setDockBadge(const std::optional<std::string>& label) override;

    SimApplication& self() { return self_; }
    std::optional<platform::ActivationPolicy> activationPolicy() const { return activationPolicy_; }
    std::size_t activations() const { return activations_; }
    bool terminateRequested() const { return terminateRequests_ > 0; }
    std::size_t terminateRequests() const { return terminateRequests_; }
    const std::optional<std::string>& dockBadge() const { return dockBadge_; }
    // How often the badge was set, removals included.
    std::size_t dockBadgeSets() const { return dockBadgeSets_; }

private:
    SimWorkspace& workspace_;
    SimApplication& self_;
    std::vector<std::string> arguments_;
    std::optional<platform::ActivationPolicy> activationPolicy_;
    std::size_t activations_ = 0;
    std::size_t terminateRequests_ = 0;
    std::optional<std::string> dockBadge_;
    std::size_t dockBadgeSets_ = 0;
};

}  // namespace tolva::sim
