#pragma once

#include <functional>
#include <memory>

#include "platform/main_queue.h"

namespace tolva::app {

// Runs a task on the main queue every `interval` seconds from its creation until it is
// invalidated or destroyed. The queue must outlive the ticks already scheduled, not the timer.
class RepeatingTimer {
public:
    RepeatingTimer(platform::MainQueue& mainQueue, double interval, std::function<void()> tick);
    ~RepeatingTimer() { invalidate(); }
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // No tick runs after this, not even one already due.
    void invalidate();
    bool isValid() const;

private:
    struct State;
    static void schedule(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

}  // namespace tolva::app
