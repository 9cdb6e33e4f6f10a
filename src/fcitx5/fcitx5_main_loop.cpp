/*
 * Runs timers, posted work and file descriptor watches on fcitx5's event loop. post, after and
 * every all go through schedule, which makes a LoopTimer; the caller owns the timers from after
 * and every, while posted ones are kept in posted_. Callbacks run on the loop and may cancel or
 * destroy their own timer, so each timer shares an alive flag with its callback.
 */
#include "fcitx5/fcitx5_main_loop.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace tolva::fcitx5 {
namespace {

// 0.25 seconds gives 250000. Zero, negative and NaN values all give 0, since NaN fails the
// comparison.
std::uint64_t microseconds(double seconds) {
    return seconds > 0 ? static_cast<std::uint64_t>(std::llround(seconds * 1e6)) : 0;
}

// A timer on fcitx5's loop. The work may cancel its own timer (or destroy the handle) while it runs:
// the event source is then only disabled there and freed with the handle.
class LoopTimer final : public platform::Timer {
public:
    LoopTimer(fcitx::EventLoop& loop, std::uint64_t interval, bool repeating, std::function<void()> work)
        : interval_(interval), repeating_(repeating), work_(std::move(work)), alive_(std::make_shared<bool>(true)) {
        // The due time is absolute, on the same clock as the event. The callback holds its own
        // reference to the flag, so it can test it before touching any member of the timer.
        source_ = loop.addTimeEvent(CLOCK_MONOTONIC, fcitx::now(CLOCK_MONOTONIC) + interval_, 0,
                                    [this, alive = alive_](fcitx::EventSourceTime* source, std::uint64_t) {
                                        if (!*alive) return false;
                                        if (repeating_) {
                                            // The timer is re-armed before the work runs, so that
                                            // a cancel from within the work has the last word. The
                                            // floor of 1000 microseconds keeps a zero interval
                                            // from being due again at once and occupying the loop.
                                            source->setNextInterval(std::max<std::uint64_t>(interval_, 1000));
                                            source->setOneShot();
                                        } else {
                                            // Set before the work, so isActive is already false
                                            // while it runs. If the work calls post, this timer
                                            // may be dropped from posted_ at that point.
                                            fired_ = true;
                                        }
                                        // A copy: the work may destroy this timer, and with it work_.
                                        const auto copy = work_;
                                        // Nothing after this call may use a member, as the timer
                                        // may be gone.
                                        copy();
                                        return true;
                                    });
        source_->setOneShot();
    }
    ~LoopTimer() override { *alive_ = false; }

    void cancel() override {
        *alive_ = false;
        if (source_) source_->setEnabled(false);
    }
    // A one-shot timer is active until it fires or is cancelled, a repeating one until it is
    // cancelled.
    bool isActive() const override { return *alive_ && !fired_; }

private:
    std::uint64_t interval_;
    bool repeating_;
    bool fired_ = false;
    std::function<void()> work_;
    // Shared with the callback, and so still readable there after the timer is destroyed.
    std::shared_ptr<bool> alive_;
    std::unique_ptr<fcitx::EventSourceTime> source_;
};

// Owns the event source, so destroying the handle ends the watch.
class LoopFdWatch final : public platform::FdWatch {
public:
    explicit LoopFdWatch(std::unique_ptr<fcitx::EventSourceIO> source) : source_(std::move(source)) {}

private:
    std::unique_ptr<fcitx::EventSourceIO> source_;
};

}  // namespace

// Destroying posted_ also drops posted work that has not run yet.
Fcitx5MainLoop::~Fcitx5MainLoop() = default;

void Fcitx5MainLoop::post(std::function<void()> work) {
    // Work that ran already leaves its timer behind; drop those first.
    posted_.remove_if([](const std::unique_ptr<platform::Timer>& timer) { return !timer->isActive(); });
    // Even with no delay the work waits for the loop, so it never runs inside post itself.
    posted_.push_back(schedule(0, false, std::move(work)));
}

std::unique_ptr<platform::Timer> Fcitx5MainLoop::after(double seconds, std::function<void()> work) {
    return schedule(seconds, false, std::move(work));
}

std::unique_ptr<platform::Timer> Fcitx5MainLoop::every(double seconds, std::function<void()> work) {
    return schedule(seconds, true, std::move(work));
}

std::unique_ptr<platform::Timer> Fcitx5MainLoop::schedule(double seconds, bool repeating, std::function<void()> work) {
    return std::make_unique<LoopTimer>(loop_, microseconds(seconds), repeating, std::move(work));
}

std::unique_ptr<platform::FdWatch> Fcitx5MainLoop::watch(int fd, unsigned events,
                                                         std::function<void(unsigned ready)> ready) {
    fcitx::IOEventFlags flags;
    if (events & platform::fdReadable) flags |= fcitx::IOEventFlag::In;
    if (events & platform::fdWritable) flags |= fcitx::IOEventFlag::Out;
    auto source = loop_.addIOEvent(
        fd, flags, [ready = std::move(ready)](fcitx::EventSourceIO*, int, fcitx::IOEventFlags happened) {
            unsigned bits = 0;
            // A hang-up or error is reported as readable, so that a reader wakes and meets it in
            // its read. These bits can arrive even when only fdWritable was asked for.
            if (happened.testAny(
                    fcitx::IOEventFlags{fcitx::IOEventFlag::In, fcitx::IOEventFlag::Hup, fcitx::IOEventFlag::Err})) {
                bits |= platform::fdReadable;
            }
            if (happened.test(fcitx::IOEventFlag::Out)) bits |= platform::fdWritable;
            ready(bits);
            return true;
        });
    return std::make_unique<LoopFdWatch>(std::move(source));
}

}  // namespace tolva::fcitx5
