#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "sim/sim_clock.h"

namespace tolva::sim {

// The main queue of the simulated desktop: work for its main thread, run after the current turn of
// its loop. Work runs only when the desktop turns its loop (runDue) or lets time pass (advance), in
// the order of its due time and, at equal times, of scheduling.
class SimMainQueue {
public:
    explicit SimMainQueue(SimClock& clock) : clock_(clock) {}
    SimMainQueue(const SimMainQueue&) = delete;
    SimMainQueue& operator=(const SimMainQueue&) = delete;

    void async(std::function<void()> work);
    void asyncAfter(double seconds, std::function<void()> work);

    // Runs every piece of work due now, including work it schedules for now.
    void runDue();

    // Moves the clock forward by `seconds`, running the work that falls due on
    // the way at its own time. Negative or not-a-number durations do nothing.
    void advance(double seconds);

    std::size_t pending() const { return work_.size(); }

private:
    SimClock& clock_;
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> work_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace tolva::sim
