#pragma once

#include <chrono>

#include "platform/uptime_clock.h"
#include "platform/wall_clock.h"

namespace tolva::sim {

// The simulated desktop's date and time: a fixed start date that moves with its uptime clock, so
// that a simulated run shows the same times every time.
class SimWallClock final : public platform::WallClock {
public:
    // 2025-01-01 00:00:00 UTC.
    static constexpr std::chrono::sys_seconds kDefaultStart{std::chrono::seconds{1735689600}};

    // The date is `start` when the uptime clock reads `startUptime`.
    SimWallClock(const platform::UptimeClock& uptime, double startUptime,
                 std::chrono::system_clock::time_point start = kDefaultStart)
        : uptime_(uptime), startUptime_(startUptime), start_(start) {}

    std::chrono::system_clock::time_point now() const override {
        const std::chrono::duration<double> elapsed(uptime_.systemUptime() - startUptime_);
        return start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
    }

private:
    const platform::UptimeClock& uptime_;
    double startUptime_;
    std::chrono::system_clock::time_point start_;
};

}  // namespace tolva::sim
