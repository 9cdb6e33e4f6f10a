/*
 * Passes activation on to the workspace whatever the options, and counts activations and badge
 * changes; a badge set to nothing counts as well.
 */
#include "sim/sim_own_application.h"

namespace tolva::sim {

SimOwnApplication::SimOwnApplication(SimWorkspace& workspace, SimApplication& self, std::vector<std::string> arguments)
    : workspace_(workspace), self_(self), arguments_(std::move(arguments)) {}

void SimOwnApplication::activate(platform::ActivationOptions) {
    ++activations_;
    workspace_.activate(self_);
}

void SimOwnApplication::setDockBadge(const std::optional<std::string>& label) {
    dockBadge_ = label;
    ++dockBadgeSets_;
}

}  // namespace tolva::sim
