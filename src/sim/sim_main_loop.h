#pragma once

#include <functional>
#include <memory>

#include "platform/main_loop.h"
#include "sim/sim_main_queue.h"

namespace tolva::sim {

// The main loop of the simulated desktop: its main queue, with cancellable timers. There are no
// file descriptors in the simulation: a watch never fires. quit() is only recorded.
class SimMainLoop final : public platform::MainLoop {
public:
    explicit SimMainLoop(SimMainQueue& queue) : queue_(queue) {}

    void post(std::function<void()> work) override { queue_.async(std::move(work)); }
    [[nodiscard]] std::unique_ptr<platform::Timer> after(double seconds, std::function<void()> work) override;
    [[nodiscard]] std::unique_ptr<platform::Timer> every(double seconds, std::function<void()> work) override;
    [[nodiscard]] std::unique_ptr<platform::FdWatch> watch(int fd, unsigned events,
                                                           std::function<void(unsigned ready)> ready) override;
    void quit() override { quitRequested_ = true; }

    bool quitRequested() const { return quitRequested_; }
    void clearQuit() { quitRequested_ = false; }

    struct TimerState;

private:
    static void schedule(SimMainQueue& queue, const std::shared_ptr<TimerState>& state, double delay);

    SimMainQueue& queue_;
    bool quitRequested_ = false;
};

}  // namespace tolva::sim
