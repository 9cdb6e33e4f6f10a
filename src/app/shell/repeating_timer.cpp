/*
 * Repeats a task by queueing one delayed call at a time, each queueing the next after its tick.
 */
#include "app/shell/repeating_timer.h"

namespace tolva::app {

struct RepeatingTimer::State {
    platform::MainQueue& mainQueue;
    double interval;
    std::function<void()> tick;
    bool valid = true;
};

RepeatingTimer::RepeatingTimer(platform::MainQueue& mainQueue, double interval, std::function<void()> tick)
    : state_(std::make_shared<State>(State{mainQueue, interval, std::move(tick)})) {
    schedule(state_);
}

void RepeatingTimer::schedule(const std::shared_ptr<State>& state) {
    // The queued call holds only a weak reference, so it does not keep a destroyed timer's state
    // alive.
    state->mainQueue.asyncAfter(state->interval, [weakState = std::weak_ptr<State>(state)] {
        const auto alive = weakState.lock();
        if (!alive || !alive->valid) return;
        alive->tick();
        // Checked again because the tick itself may invalidate the timer; `alive` keeps the state,
        // and the running function in it, until the call returns.
        if (alive->valid) schedule(alive);
    });
}

void RepeatingTimer::invalidate() {
    if (!state_) return;
    state_->valid = false;
    state_.reset();
}

bool RepeatingTimer::isValid() const { return state_ && state_->valid; }

}  // namespace tolva::app
