#pragma once

namespace tolva::platform {

// Seconds since the system started; never jumps.
class UptimeClock {
public:
    virtual ~UptimeClock() = default;
    virtual double systemUptime() const = 0;

protected:
    UptimeClock() = default;
};

}  // namespace tolva::platform
