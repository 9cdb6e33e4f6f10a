/*
 * Looks applications up in the workspace's list, treating process ids marked as ended as gone
 * although their entries may still be listed there.
 */
#include "sim/sim_running_applications.h"

namespace tolva::sim {

namespace {

RunningApplication describe(const SimApplication& application) {
    return {application.bundleIdentifier(), application.name(), application.processIdentifier()};
}

}  // namespace

// Several processes may share a bundle identifier, and each one that has not ended is returned in
// workspace order; no match gives an empty list.
std::vector<RunningApplication> SimRunningApplications::runningApplications(std::string_view bundleIdentifier) const {
    std::vector<RunningApplication> found;
    for (const SimApplication& application : workspace_.applications()) {
        if (application.bundleIdentifier() == bundleIdentifier && !ended_.contains(application.processIdentifier())) {
            found.push_back(describe(application));
        }
    }
    return found;
}

// Matches by process id alone and ignores the options. An unknown or ended process gives false and
// leaves no record in activated_.
bool SimRunningApplications::activate(const RunningApplication& application, ActivationOptions) {
    for (const SimApplication& candidate : workspace_.applications()) {
        if (candidate.processIdentifier() != application.processIdentifier) continue;
        if (ended_.contains(candidate.processIdentifier())) return false;
        // The workspace hands out its applications by reference; the deque keeps them in place.
        workspace_.activate(const_cast<SimApplication&>(candidate));
        activated_.push_back(describe(candidate));
        return true;
    }
    return false;
}

}  // namespace tolva::sim
