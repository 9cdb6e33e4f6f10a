/*
 * Drives a PollMainLoop by hand, on real time and a real pipe, and checks posted work, timers,
 * descriptor watches and quitting. Callbacks run from inside turn() or run(), so a test sees their
 * effect on its local variables as soon as that call returns. Tests that wait for time or input go
 * through turnUntil, which turns the loop until a condition holds and fails after a generous
 * limit.
 */
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linux/poll_main_loop.h"

namespace {

using tolva::linux_host::PollMainLoop;
namespace platform = tolva::platform;

// Turns the loop until `done` holds or 10 s pass; false on the time-out.
bool turnUntil(PollMainLoop& loop, const std::function<bool()>& done) {
    const double deadline = PollMainLoop::now() + 10.0;
    while (!done()) {
        if (PollMainLoop::now() > deadline) return false;
        // The short wait lets the condition and the deadline be checked again even when nothing is
        // due.
        loop.turn(0.05);
    }
    return true;
}

class Pipe {
public:
    Pipe() { EXPECT_EQ(::pipe(fds_), 0); }
    ~Pipe() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int readEnd() const { return fds_[0]; }
    void write(char c) { EXPECT_EQ(::write(fds_[1], &c, 1), 1); }
    char read() {
        char c = 0;
        EXPECT_EQ(::read(fds_[0], &c, 1), 1);
        return c;
    }

private:
    int fds_[2] = {-1, -1};
};

TEST(PollMainLoopTest, PostedWorkRunsLaterInOrderAndWorkPostedByItWaitsForTheNextTurn) {
    PollMainLoop loop;
    std::vector<std::string> ran;
    loop.post([&] {
        ran.push_back("first");
        loop.post([&] { ran.push_back("posted by first"); });
    });
    loop.post([&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());
    loop.turn(0);
    // The nested post was queued during this turn yet is not in the list: a turn runs what was
    // queued before it began, so work that posts itself again cannot keep one turn from ending.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    loop.turn(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted by first"}));
}

TEST(PollMainLoopTest, TimersFireInOrderOfDueTimeAndCancelledOnesNever) {
    PollMainLoop loop;
    std::vector<std::string> ran;
    // The later timer is made first, so firing in order of creation would give "late", "early" and
    // fail.
    auto late = loop.after(0.06, [&] { ran.push_back("late"); });
    auto early = loop.after(0.02, [&] { ran.push_back("early"); });
    auto cancelled = loop.after(0.01, [&] { ran.push_back("cancelled"); });
    auto dropped = loop.after(0.01, [&] { ran.push_back("dropped"); });
    cancelled->cancel();
    // Destroying the handle cancels the timer just as cancel() does, which is why the other
    // handles stay in variables until their timers fire.
    dropped.reset();
    EXPECT_FALSE(cancelled->isActive());
    ASSERT_TRUE(turnUntil(loop, [&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "late"}));
    EXPECT_FALSE(late->isActive());
    EXPECT_FALSE(early->isActive());
}

TEST(PollMainLoopTest, ARepeatingTimerRunsUntilItCancelsItself) {
    PollMainLoop loop;
    int ticks = 0;
    // Declared before the callback so that it can capture the variable and cancel the timer from
    // inside its own call.
    std::unique_ptr<platform::Timer> timer;
    timer = loop.every(0.005, [&] {
        if (++ticks == 3) timer->cancel();
    });
    ASSERT_TRUE(turnUntil(loop, [&] { return !timer->isActive(); }));
    // 0.03 s is six periods of 0.005 s, time enough for a timer that was still live to push the
    // count past 3.
    const double settle = PollMainLoop::now() + 0.03;
    while (PollMainLoop::now() < settle) loop.turn(0.01);
    EXPECT_EQ(ticks, 3);
}

TEST(PollMainLoopTest, AWatchReportsAReadableDescriptorUntilTheHandleGoes) {
    PollMainLoop loop;
    Pipe pipe;
    std::string received;
    auto watch = loop.watch(pipe.readEnd(), platform::fdReadable, [&](unsigned ready) {
        EXPECT_EQ(ready, platform::fdReadable);
        received.push_back(pipe.read());
    });
    loop.turn(0);
    EXPECT_EQ(received, "");
    pipe.write('a');
    ASSERT_TRUE(turnUntil(loop, [&] { return received == "a"; }));
    // The write end stays open and another byte follows, so it is the loss of the handle alone
    // that keeps 'b' from being reported.
    watch.reset();
    pipe.write('b');
    loop.turn(0.02);
    EXPECT_EQ(received, "a");
}

TEST(PollMainLoopTest, QuitEndsRunAfterTheCurrentTurn) {
    PollMainLoop loop;
    bool afterQuit = false;
    // Set before run(), which blocks: nothing else in this test would end it.
    auto timer = loop.after(0.01, [&] { loop.quit(); });
    loop.run();
    loop.post([&] { afterQuit = true; });
    loop.turn(0);
    EXPECT_TRUE(afterQuit);  // a later turn runs again
}

}  // namespace
