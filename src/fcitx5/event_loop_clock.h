#pragma once

#include <fcitx-utils/event.h>

#include <ctime>

#include "platform/uptime_clock.h"

namespace tolva::fcitx5 {

// Seconds on the monotonic clock that fcitx5's event loop times its timers with.
class EventLoopClock final : public platform::UptimeClock {
public:
    double systemUptime() const override { return static_cast<double>(fcitx::now(CLOCK_MONOTONIC)) / 1e6; }
};

}  // namespace tolva::fcitx5
