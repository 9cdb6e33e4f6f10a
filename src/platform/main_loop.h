#pragma once

#include <functional>
#include <memory>

namespace tolva::platform {

// A scheduled piece of work. Destroying the handle cancels it; cancel() may be called from inside
// the work itself (a repeating timer then stops).
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    // Not cancelled, and for a one-shot timer not yet run.
    virtual bool isActive() const = 0;

protected:
    Timer() = default;
};

// Readiness of a file descriptor, as a set of bits.
enum FdEvent : unsigned {
    fdReadable = 1,
    fdWritable = 2,
};

// Watching a file descriptor; destroying the handle stops the watch (the descriptor stays open).
class FdWatch {
public:
    virtual ~FdWatch() = default;

protected:
    FdWatch() = default;
};

// The one main loop of the process: everything of the application runs on its thread, one piece
// of work at a time. A plain poll loop, Qt's event loop, fcitx5's event loop and the simulated
// desktop's queue implement it. Work never runs inside the call that schedules it.
class MainLoop {
public:
    virtual ~MainLoop() = default;

    // Runs the work on a later turn, in the order posted.
    virtual void post(std::function<void()> work) = 0;
    // Runs the work once after `seconds` (0: on a later turn).
    [[nodiscard]] virtual std::unique_ptr<Timer> after(double seconds, std::function<void()> work) = 0;
    // Runs the work every `seconds` until cancelled; a turn that falls behind is not repeated.
    [[nodiscard]] virtual std::unique_ptr<Timer> every(double seconds, std::function<void()> work) = 0;
    // Calls `ready` with the FdEvent bits that are set, while any of `events` is.
    [[nodiscard]] virtual std::unique_ptr<FdWatch> watch(int fd, unsigned events,
                                                         std::function<void(unsigned ready)> ready) = 0;
    // Makes the loop's run end after the current turn (the owner of the loop runs it).
    virtual void quit() = 0;

protected:
    MainLoop() = default;
};

}  // namespace tolva::platform
