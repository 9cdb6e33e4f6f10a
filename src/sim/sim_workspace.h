#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_application.h"
#include "sim/sim_main_queue.h"
#include "sim/workspace.h"

namespace tolva::sim {

// The simulated desktop's applications; one of them (or none) is frontmost.
// Activation notices are delivered on the main queue, as the desktop does.
class SimWorkspace final : public Workspace {
public:
    explicit SimWorkspace(SimMainQueue& mainQueue) : mainQueue_(mainQueue) {}
    ~SimWorkspace() override;
    SimWorkspace(const SimWorkspace&) = delete;
    SimWorkspace& operator=(const SimWorkspace&) = delete;

    // Adds an application that is not frontmost. The reference stays valid.
    SimApplication& addApplication(std::optional<std::string> bundleIdentifier, std::string name);

    // The first application with this identifier, or null.
    SimApplication* find(std::string_view bundleIdentifier);

    // Brings the application to the front and posts the activation notice.
    void activate(SimApplication& application);
    // Leaves no application in front (for example the desktop background).
    void deactivateAll();

    SimApplication* front() { return front_; }
    const std::deque<SimApplication>& applications() const { return applications_; }

    std::optional<RunningApplication> frontmostApplication() const override;
    std::unique_ptr<Observation> observeActivations(ActivationHandler onActivate) override;

private:
    class ActivationObservation;
    struct Observers;

    SimMainQueue& mainQueue_;
    std::deque<SimApplication> applications_;
    SimApplication* front_ = nullptr;
    std::shared_ptr<Observers> observers_;
    std::int32_t nextPid_ = 501;
};

}  // namespace tolva::sim
