/*
 * Keeps the simulated applications and which one is in front, and tells observers about
 * activations. activate changes the front at once but queues the notice, so handlers run on a
 * later turn of the main queue. The handler table is created by the first observeActivations and
 * owned by the workspace alone; handles and queued notices hold it weakly and do nothing once it
 * is gone.
 */
#include "sim/sim_workspace.h"

#include <algorithm>
#include <map>

namespace tolva::sim {

// Shared with the observation handles and the queued notices, so that either
// may outlive the workspace.
struct SimWorkspace::Observers {
    // Ordered by id, and ids only grow, so handlers run in the order they were registered.
    std::map<std::uint64_t, ActivationHandler> handlers;
    std::uint64_t nextId = 0;
};

class SimWorkspace::ActivationObservation final : public Observation {
public:
    ActivationObservation(std::weak_ptr<Observers> observers, std::uint64_t id)
        : observers_(std::move(observers)), id_(id) {}
    ~ActivationObservation() override {
        if (auto observers = observers_.lock()) observers->handlers.erase(id_);
    }

private:
    std::weak_ptr<Observers> observers_;
    std::uint64_t id_;
};

SimWorkspace::~SimWorkspace() = default;

SimApplication& SimWorkspace::addApplication(std::optional<std::string> bundleIdentifier, std::string name) {
    // A deque keeps references to its elements valid when it grows at the end, which front_ and
    // callers rely on. Process identifiers count up from 501.
    return applications_.emplace_back(std::move(bundleIdentifier), std::move(name), nextPid_++);
}

SimApplication* SimWorkspace::find(std::string_view bundleIdentifier) {
    auto found = std::find_if(applications_.begin(), applications_.end(), [&](const SimApplication& application) {
        return application.bundleIdentifier() == bundleIdentifier;
    });
    return found == applications_.end() ? nullptr : &*found;
}

void SimWorkspace::activate(SimApplication& application) {
    front_ = &application;
    if (!observers_) return;
    // Taken now rather than at delivery: if A and then B are activated before the queue runs, the
    // handlers get A first and B second.
    std::optional<RunningApplication> running = frontmostApplication();
    mainQueue_.async([observers = std::weak_ptr<Observers>(observers_), running] {
        auto alive = observers.lock();
        if (!alive) return;
        // Copy first: a handler may end its own observation.
        std::vector<ActivationHandler> handlers;
        for (const auto& entry : alive->handlers) handlers.push_back(entry.second);
        // A handler whose observation is ended by an earlier one in this round is still called.
        for (const ActivationHandler& handler : handlers) handler(running);
    });
}

// Posts no notice, so observers do not learn that the front is empty.
void SimWorkspace::deactivateAll() { front_ = nullptr; }

std::optional<RunningApplication> SimWorkspace::frontmostApplication() const {
    if (front_ == nullptr) return std::nullopt;
    return RunningApplication{front_->bundleIdentifier(), front_->name(), front_->processIdentifier()};
}

std::unique_ptr<Observation> SimWorkspace::observeActivations(ActivationHandler onActivate) {
    if (!observers_) observers_ = std::make_shared<Observers>();
    const std::uint64_t id = observers_->nextId++;
    observers_->handlers.emplace(id, std::move(onActivate));
    // The caller must keep the handle, since destroying it ends the observation.
    return std::make_unique<ActivationObservation>(observers_, id);
}

}  // namespace tolva::sim
