#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/main_loop.h"

namespace tolva::linux_host {

// The main loop of a program without a window toolkit: posted work, timers on the monotonic clock
// and file descriptors watched with poll(2). Single-threaded: every call comes from the thread
// that runs it.
class PollMainLoop final : public platform::MainLoop {
public:
    PollMainLoop();
    ~PollMainLoop() override;
    PollMainLoop(const PollMainLoop&) = delete;
    PollMainLoop& operator=(const PollMainLoop&) = delete;

    void post(std::function<void()> work) override;
    [[nodiscard]] std::unique_ptr<platform::Timer> after(double seconds, std::function<void()> work) override;
    [[nodiscard]] std::unique_ptr<platform::Timer> every(double seconds, std::function<void()> work) override;
    [[nodiscard]] std::unique_ptr<platform::FdWatch> watch(int fd, unsigned events,
                                                           std::function<void(unsigned ready)> ready) override;
    void quit() override { quitRequested_ = true; }

    // Turns the loop until quit() is called.
    void run();
    // One turn: runs the posted work and due timers, then waits at most `maxWaitSeconds` for a
    // descriptor or the next timer and serves what became ready. False once quit() was called.
    bool turn(double maxWaitSeconds);

    // Seconds on the monotonic clock the timers use.
    static double now();

    struct TimerState;
    struct WatchState;

private:
    std::unique_ptr<platform::Timer> schedule(double delay, double interval, std::function<void()> work);
    void runPosted();
    void runDueTimers();
    void serveDescriptors(double waitSeconds);

    std::deque<std::function<void()>> posted_;
    // By due time, then by order of scheduling.
    std::map<std::pair<double, std::uint64_t>, std::shared_ptr<TimerState>> timers_;
    std::map<std::uint64_t, std::shared_ptr<WatchState>> watches_;
    std::uint64_t nextId_ = 0;
    bool quitRequested_ = false;
};

}  // namespace tolva::linux_host
