#pragma once

#include <chrono>

#include "platform/uptime_clock.h"
#include "platform/wall_clock.h"

// The running system's clocks.
namespace tolva::linux_host {

// Seconds on the monotonic clock (CLOCK_MONOTONIC, the one the poll main loop's timers use).
class MonotonicUptimeClock final : public platform::UptimeClock {
public:
    double systemUptime() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

class SystemWallClock final : public platform::WallClock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace tolva::linux_host
