#pragma once

#include <memory>
#include <optional>

#include "platform/focus_tracker.h"
#include "sim/sim_workspace.h"

namespace tolva::sim {

// The focus of the simulated desktop: its front application, named by its bundle identifier (an
// application without one counts as no focus). Changes arrive with the workspace's activation
// notices, on the main queue.
class SimFocusTracker final : public platform::FocusTracker {
public:
    explicit SimFocusTracker(SimWorkspace& workspace) : workspace_(workspace) {}

    std::optional<platform::FocusedApplication> focusedApplication() const override {
        return focusedOf(workspace_.frontmostApplication());
    }
    [[nodiscard]] util::Subscription observeFocus(Observer observer) override {
        std::shared_ptr<platform::Observation> observation = workspace_.observeActivations(
            [observer = std::move(observer)](const std::optional<platform::RunningApplication>& application) {
                observer(focusedOf(application));
            });
        return util::Subscription([observation]() mutable { observation.reset(); });
    }

    static std::optional<platform::FocusedApplication> focusedOf(
        const std::optional<platform::RunningApplication>& application) {
        if (!application || !application->bundleIdentifier) return std::nullopt;
        return platform::FocusedApplication{*application->bundleIdentifier,
                                            application->localizedName.value_or(*application->bundleIdentifier),
                                            application->processIdentifier};
    }

private:
    SimWorkspace& workspace_;
};

}  // namespace tolva::sim
