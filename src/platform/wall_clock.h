#pragma once

#include <chrono>

namespace tolva::platform {

// The date and time of day, for texts that show them.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;

protected:
    WallClock() = default;
};

}  // namespace tolva::platform
