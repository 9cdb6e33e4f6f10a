#pragma once

#include <functional>

namespace tolva::platform {

// Work for the main thread, run after the current turn of its loop.
class MainQueue {
public:
    virtual ~MainQueue() = default;
    virtual void async(std::function<void()> work) = 0;
    virtual void asyncAfter(double seconds, std::function<void()> work) = 0;

protected:
    MainQueue() = default;
};

}  // namespace tolva::platform
