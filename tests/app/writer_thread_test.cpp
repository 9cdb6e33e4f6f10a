#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "linux/writer_thread.h"

namespace {

using tolva::linux_host::WriterThread;

TEST(WriterThreadTest, RunsJobsInOrderOffTheCallingThreadAndDrainWaitsForThem) {
    std::mutex lock;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    WriterThread writer;
    for (int i = 0; i < 200; ++i) {
        writer.post([&, i] {
            std::lock_guard guard(lock);
            ran.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    }
    writer.drain();
    std::lock_guard guard(lock);
    ASSERT_EQ(ran.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    for (const std::thread::id& id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(WriterThreadTest, EndingRunsWhatIsStillQueued) {
    std::vector<int> ran;  // read only after the thread has ended
    {
        WriterThread writer;
        for (int i = 0; i < 50; ++i) writer.post([&ran, i] { ran.push_back(i); });
    }
    ASSERT_EQ(ran.size(), 50u);
    EXPECT_EQ(ran.back(), 49);
}

}  // namespace
