/*
 * Keeps work in a map sorted by due time and then by sequence number, and runs it against the
 * simulated clock.
 */
#include "sim/sim_main_queue.h"

#include <algorithm>
#include <cmath>

namespace tolva::sim {

void SimMainQueue::async(std::function<void()> work) { asyncAfter(0.0, std::move(work)); }

void SimMainQueue::asyncAfter(double seconds, std::function<void()> work) {
    const double delay = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    work_.emplace(std::pair{clock_.systemUptime() + delay, nextSequence_++}, std::move(work));
}

void SimMainQueue::runDue() {
    while (!work_.empty() && work_.begin()->first.first <= clock_.systemUptime()) {
        // Taken out of the map before the call, because the work may schedule more or run the
        // queue itself.
        std::function<void()> work = std::move(work_.begin()->second);
        work_.erase(work_.begin());
        if (work) work();
    }
}

void SimMainQueue::advance(double seconds) {
    if (!(seconds >= 0.0)) return;
    const double target = clock_.systemUptime() + seconds;
    runDue();
    while (!work_.empty() && work_.begin()->first.first <= target) {
        // With the clock at 10, advance(5) runs work due at 12 with the clock at 12, then ends at
        // 15.
        clock_.setNow(std::max(clock_.systemUptime(), work_.begin()->first.first));
        runDue();
    }
    clock_.setNow(target);
    runDue();
}

}  // namespace tolva::sim
