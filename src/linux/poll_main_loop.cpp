/*
 * Runs posted closures, timers and descriptor watches in turns on one thread. A turn takes the
 * posted batch, then the due timers, then sleeps in poll(2) until a descriptor is ready or the
 * next timer is due. Timers and watches each have a state shared between the loop's map and the
 * handle given to the caller. Destroying the handle only marks that state inactive, and the loop
 * drops the map entry later, so a callback may cancel timers and watches, its own included.
 */
#include "linux/poll_main_loop.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace tolva::linux_host {

// Owned jointly by the timer map and the caller's handle, so either may go first. Cancelling
// empties `work` at once, while the map entry stays until the loop drops it.
struct PollMainLoop::TimerState {
    std::function<void()> work;
    double interval = 0;  // 0: runs once
    bool active = true;
};

struct PollMainLoop::WatchState {
    int fd = -1;
    unsigned events = 0;
    std::function<void(unsigned)> ready;
    bool active = true;
};

namespace {

class LoopTimer final : public platform::Timer {
public:
    explicit LoopTimer(std::shared_ptr<PollMainLoop::TimerState> state) : state_(std::move(state)) {}
    ~LoopTimer() override { cancel(); }
    void cancel() override {
        state_->active = false;
        state_->work = nullptr;
    }
    bool isActive() const override { return state_->active; }

private:
    std::shared_ptr<PollMainLoop::TimerState> state_;
};

class LoopWatch final : public platform::FdWatch {
public:
    explicit LoopWatch(std::shared_ptr<PollMainLoop::WatchState> state) : state_(std::move(state)) {}
    ~LoopWatch() override {
        state_->active = false;
        state_->ready = nullptr;
    }

private:
    std::shared_ptr<PollMainLoop::WatchState> state_;
};

short pollEvents(unsigned events) {
    short bits = 0;
    if ((events & platform::fdReadable) != 0) bits = static_cast<short>(bits | POLLIN);
    if ((events & platform::fdWritable) != 0) bits = static_cast<short>(bits | POLLOUT);
    return bits;
}

unsigned readyEvents(short revents, unsigned wanted) {
    unsigned ready = 0;
    // A hang-up or error makes a read or write fail at once: report it as ready so the owner sees it.
    const bool broken = (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    // poll(2) reports the error bits even when they were not asked for: POLLHUP alone, with only
    // fdReadable wanted, yields fdReadable.
    if ((revents & POLLIN) != 0 || (broken && (wanted & platform::fdReadable) != 0)) ready |= platform::fdReadable;
    if ((revents & POLLOUT) != 0 || (broken && (wanted & platform::fdWritable) != 0)) ready |= platform::fdWritable;
    return ready;
}

}  // namespace

PollMainLoop::PollMainLoop() = default;

PollMainLoop::~PollMainLoop() = default;

double PollMainLoop::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void PollMainLoop::post(std::function<void()> work) { posted_.push_back(std::move(work)); }

std::unique_ptr<platform::Timer> PollMainLoop::after(double seconds, std::function<void()> work) {
    return schedule(seconds, 0, std::move(work));
}

std::unique_ptr<platform::Timer> PollMainLoop::every(double seconds, std::function<void()> work) {
    // A repeating timer needs a positive period; anything else would spin.
    const double interval = std::isfinite(seconds) && seconds > 0 ? seconds : 0.001;
    return schedule(interval, interval, std::move(work));
}

std::unique_ptr<platform::Timer> PollMainLoop::schedule(double delay, double interval, std::function<void()> work) {
    auto state = std::make_shared<TimerState>();
    state->work = std::move(work);
    state->interval = interval;
    // A negative, infinite or NaN delay becomes 0, due at once; a NaN would also break the
    // ordering of the map's keys.
    const double wait = std::isfinite(delay) && delay > 0 ? delay : 0;
    // The id keeps keys unique: without it, a second timer with the same due time would not be
    // inserted.
    timers_.emplace(std::make_pair(now() + wait, nextId_++), state);
    return std::make_unique<LoopTimer>(state);
}

std::unique_ptr<platform::FdWatch> PollMainLoop::watch(int fd, unsigned events,
                                                       std::function<void(unsigned ready)> ready) {
    auto state = std::make_shared<WatchState>();
    state->fd = fd;
    state->events = events;
    state->ready = std::move(ready);
    watches_.emplace(nextId_++, state);
    return std::make_unique<LoopWatch>(state);
}

void PollMainLoop::run() {
    while (turn(60.0)) {
    }
    quitRequested_ = false;
}

bool PollMainLoop::turn(double maxWaitSeconds) {
    runPosted();
    runDueTimers();
    if (quitRequested_) return false;
    double wait = posted_.empty() ? maxWaitSeconds : 0.0;
    // A cancelled timer at the front would otherwise cut the wait short for nothing.
    std::erase_if(timers_, [](const auto& entry) { return !entry.second->active; });
    // With 60 s allowed and the next timer due in 0.25 s, the wait is 0.25 s; an overdue timer
    // makes it 0.
    if (!timers_.empty()) wait = std::min(wait, std::max(0.0, timers_.begin()->first.first - now()));
    serveDescriptors(wait);
    return !quitRequested_;
}

void PollMainLoop::runPosted() {
    // Work posted while this runs waits for the next turn, so a loop of posts cannot starve the rest.
    std::deque<std::function<void()>> batch;
    batch.swap(posted_);
    for (auto& work : batch) {
        if (quitRequested_) {
            // Kept for a later run.
            posted_.push_front(std::move(work));
            continue;
        }
        work();
    }
}

void PollMainLoop::runDueTimers() {
    // Read once, so a timer that falls due while the callbacks run waits for the next turn.
    const double current = now();
    std::vector<std::shared_ptr<TimerState>> due;
    while (!timers_.empty() && timers_.begin()->first.first <= current) {
        auto node = timers_.extract(timers_.begin());
        const double dueAt = node.key().first;
        std::shared_ptr<TimerState> state = node.mapped();
        if (!state->active) continue;
        if (state->interval > 0) {
            // A repeating timer that fell behind runs once and keeps its rhythm from now.
            double next = dueAt + state->interval;
            // Due at 10.0 with interval 1: handled at 10.2, the next is 11.0; handled at 13.5, it
            // is 14.5.
            if (next <= current) next = current + state->interval;
            timers_.emplace(std::make_pair(next, nextId_++), state);
        }
        due.push_back(std::move(state));
    }
    for (const auto& state : due) {
        // Work run earlier in this batch may have cancelled this timer or called quit().
        if (!state->active || quitRequested_) continue;
        if (state->interval == 0) state->active = false;
        // A copy: the work may cancel its own timer.
        const std::function<void()> work = state->work;
        if (work) work();
    }
}

void PollMainLoop::serveDescriptors(double waitSeconds) {
    // Dropped before polling, since the owner may have closed the descriptor after destroying its
    // watch.
    std::erase_if(watches_, [](const auto& entry) { return !entry.second->active; });
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<WatchState>> states;
    for (const auto& [id, state] : watches_) {
        fds.push_back(pollfd{state->fd, pollEvents(state->events), 0});
        states.push_back(state);
    }
    // Rounded up: 0.0004 s becomes 1 ms, where 0 would make the loop spin until the timer is due.
    // The clamp keeps the value within int and never negative, which poll would take as no time
    // limit.
    const double millis = std::ceil(std::clamp(waitSeconds, 0.0, 3600.0) * 1000.0);
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(millis));
    if (ready <= 0) return;  // a time-out, or EINTR from a signal: the next turn carries on
    for (std::size_t i = 0; i < fds.size(); ++i) {
        const unsigned events = readyEvents(fds[i].revents, states[i]->events);
        if (events == 0 || !states[i]->active) continue;
        // A copy, because the callback may destroy its own watch, and that empties `ready`.
        const std::function<void(unsigned)> callback = states[i]->ready;
        if (callback) callback(events);
    }
}

}  // namespace tolva::linux_host
