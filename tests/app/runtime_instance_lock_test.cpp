/*
 * Checks a lock that lets one instance run for each key, here a display name, within a folder. The
 * holder claims first; a refused claim from another process then reaches the holder as an
 * activation request, delivered when the holder's loop turns. Real child processes are forked,
 * since both the refusal and the end of a lock with its process are matters between processes.
 */
#include "linux/runtime_instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "linux/poll_main_loop.h"
#include "temp_folder_fixture.h"

namespace tolva::linux_host {
namespace {

using platform::InstanceClaim;

TEST(RuntimeInstanceLockTest, OneInstancePerKeyAndALaterOneAsksItToComeForward) {
    TempFolder temp;
    PollMainLoop loop;
    RuntimeInstanceLock first(loop, ":7", temp.path());
    int requests = 0;
    first.onActivationRequest([&] { ++requests; });
    ASSERT_EQ(first.claim(), InstanceClaim::claimed);
    EXPECT_EQ(first.claim(), InstanceClaim::claimed);  // again: nothing changes

    // Another display is another instance.
    RuntimeInstanceLock otherDisplay(loop, ":8", temp.path());
    EXPECT_EQ(otherDisplay.claim(), InstanceClaim::claimed);

    // A second process on the same display is refused and wakes the first.
    const pid_t child = fork();
    // The child reports through its exit status, as a failed expectation in it would not reach the
    // parent. _exit keeps it from running the parent's remaining tests or flushing copied output
    // buffers.
    if (child == 0) {
        PollMainLoop childLoop;
        RuntimeInstanceLock second(childLoop, ":7", temp.path());
        _exit(second.claim() == InstanceClaim::alreadyRunning ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Gives the request up to 200 × 0.05 s = 10 s to arrive and stops at the first one.
    for (int turn = 0; turn < 200 && requests == 0; ++turn) loop.turn(0.05);
    EXPECT_EQ(requests, 1);

    // Released (or ended, a crash included), the next one may claim.
    first.release();
    // `first` is still alive here, so it is release() and not its destructor that frees the key.
    RuntimeInstanceLock third(loop, ":7", temp.path());
    EXPECT_EQ(third.claim(), InstanceClaim::claimed);
}

TEST(RuntimeInstanceLockTest, TheLockDiesWithItsProcess) {
    TempFolder temp;
    const pid_t child = fork();
    if (child == 0) {
        PollMainLoop childLoop;
        RuntimeInstanceLock held(childLoop, ":9", temp.path());
        if (held.claim() != InstanceClaim::claimed) _exit(1);
        abort();  // no release
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Death by signal shows that the child got as far as abort(); an exit with 1 would mean its
    // claim had failed and there was no lock to inherit.
    ASSERT_TRUE(WIFSIGNALED(status));
    PollMainLoop loop;
    RuntimeInstanceLock next(loop, ":9", temp.path());
    EXPECT_EQ(next.claim(), InstanceClaim::claimed);
}

TEST(RuntimeInstanceLockTest, AFolderOfAnotherKindIsRefused) {
    TempFolder temp;
    PollMainLoop loop;
    RuntimeInstanceLock lock(loop, ":1", temp.file("missing/folder"));
    // A folder that cannot be used is failed, not alreadyRunning, so a caller does not mistake it
    // for another instance.
    EXPECT_EQ(lock.claim(), InstanceClaim::failed);
    EXPECT_NE(lock.failure().find("missing/folder"), std::string::npos) << lock.failure();
}

}  // namespace
}  // namespace tolva::linux_host
