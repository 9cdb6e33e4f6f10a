/*
 * Builds cancellable timers on the simulated main queue. after() and every() share a TimerState
 * between the caller's SimTimer and schedule(), whose queued closure holds it only weakly. A
 * queued entry is not withdrawn on cancel; it finds the state inactive or gone and does nothing.
 */
#include "sim/sim_main_loop.h"

#include <cmath>
#include <utility>

namespace tolva::sim {

struct SimMainLoop::TimerState {
    std::function<void()> work;
    double interval = 0;  // 0: once
    bool active = true;
};

namespace {

class SimTimer final : public platform::Timer {
public:
    explicit SimTimer(std::shared_ptr<SimMainLoop::TimerState> state) : state_(std::move(state)) {}
    ~SimTimer() override { cancel(); }
    void cancel() override {
        state_->active = false;
        state_->work = nullptr;
    }
    bool isActive() const override { return state_->active; }

private:
    std::shared_ptr<SimMainLoop::TimerState> state_;
};

class NoWatch final : public platform::FdWatch {};

}  // namespace

void SimMainLoop::schedule(SimMainQueue& queue, const std::shared_ptr<TimerState>& state, double delay) {
    queue.asyncAfter(delay, [&queue, weak = std::weak_ptr<TimerState>(state)] {
        const std::shared_ptr<TimerState> current = weak.lock();
        if (!current || !current->active) return;
        // The next round is queued before the work runs, so work that cancels the timer also
        // silences that round. A one-shot is already inactive while its work runs.
        if (current->interval > 0) {
            schedule(queue, current, current->interval);
        } else {
            current->active = false;
        }
        const std::function<void()> work = current->work;  // the work may cancel its own timer
        if (work) work();
    });
}

std::unique_ptr<platform::Timer> SimMainLoop::after(double seconds, std::function<void()> work) {
    auto state = std::make_shared<TimerState>();
    state->work = std::move(work);
    auto timer = std::make_unique<SimTimer>(state);
    schedule(queue_, state, seconds);
    return timer;
}

std::unique_ptr<platform::Timer> SimMainLoop::every(double seconds, std::function<void()> work) {
    auto state = std::make_shared<TimerState>();
    state->work = std::move(work);
    // An interval of 0 would mean "once" to schedule(), so zero, negative and non-finite values
    // become 0.001.
    state->interval = std::isfinite(seconds) && seconds > 0 ? seconds : 0.001;
    auto timer = std::make_unique<SimTimer>(state);
    schedule(queue_, state, state->interval);
    return timer;
}

std::unique_ptr<platform::FdWatch> SimMainLoop::watch(int, unsigned, std::function<void(unsigned)>) {
    return std::make_unique<NoWatch>();
}

}  // namespace tolva::sim
