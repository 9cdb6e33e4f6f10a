#pragma once

#include "platform/uptime_clock.h"

namespace tolva::sim {

// A clock that moves only when told to.
class SimClock final : public platform::UptimeClock {
public:
    explicit SimClock(double start) : now_(start) {}
    double systemUptime() const override { return now_; }
    void setNow(double now) { now_ = now; }

private:
    double now_;
};

}  // namespace tolva::sim
