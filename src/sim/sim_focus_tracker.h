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
        std::shared_ptr<Observation> observation = workspace_.observeActivations(
            [observer = std::move(observer)](const std::optional<RunningApplication>& application) {
                observer(focusedOf(application));
            });
        return util::Subscription([observation]() mutable { observation.reset(); });
    }

    // Brings the workspace's application with this identifier and process to the front.
    bool activate(const platform::FocusedApplication& application) override {
        for (const SimApplication& candidate : workspace_.applications()) {
            if (candidate.processIdentifier() != application.processId ||
                candidate.bundleIdentifier() != application.identifier)
                continue;
            // The workspace hands out its applications by reference; the deque keeps them in place.
            workspace_.activate(const_cast<SimApplication&>(candidate));
            return true;
        }
        return false;
    }

    static std::optional<platform::FocusedApplication> focusedOf(const std::optional<RunningApplication>& application) {
        if (!application || !application->bundleIdentifier) return std::nullopt;
        return platform::FocusedApplication{*application->bundleIdentifier,
                                            application->localizedName.value_or(*application->bundleIdentifier),
                                            application->processIdentifier};
    }

private:
    SimWorkspace& workspace_;
};

}  // namespace tolva::sim
