/*
 * Checks that one writer thread takes over work posted from the test thread without losing or
 * reordering it. Jobs go in through post, and results are read only after a drain or after the
 * writer's scope ends, since either one waits for the queue. The last test sends the diagnostic
 * log and status file down the same path and reads both back from disk.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/diagnostics/diagnostic_log.h"
#include "app/diagnostics/status_file.h"
#include "app/temp_folder_fixture.h"
#include "linux/private_files.h"
#include "linux/writer_thread.h"

namespace {

using tolva::linux_host::WriterThread;

TEST(WriterThreadTest, RunsJobsInOrderOffTheCallingThreadAndDrainWaitsForThem) {
    std::mutex lock;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    // Declared after the mutex and vectors, so it is destroyed first and no job can outlive what
    // it captured by reference.
    WriterThread writer;
    for (int i = 0; i < 200; ++i) {
        // i is copied because the job may run after the loop has moved on.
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
    // Fatal on a mismatch, so back() is never called on an empty vector.
    ASSERT_EQ(ran.size(), 50u);
    EXPECT_EQ(ran.back(), 49);
}

// The diagnostic files as tolva run writes them: decisions recorded on this thread while the writer
// appends and replaces on its own. Every line arrives once, in order, and the status file ends whole.
TEST(WriterThreadTest, DiagnosticFilesWrittenThroughItKeepEveryLineInOrder) {
    namespace DiagnosticLog = tolva::app::DiagnosticLog;
    TempFolder folder;
    DiagnosticLog::reset();
    DiagnosticLog::configure(
        {std::make_shared<tolva::linux_host::PosixPrivateFiles>(), folder.path(), [] { return std::string("t"); }});
    std::string expected;
    {
        WriterThread writer;
        // Declared after writer because both callbacks refer to it.
        DiagnosticLog::DeferredWrites deferred([&writer](std::function<void()> job) { writer.post(std::move(job)); },
                                               [&writer] { writer.drain(); });
        for (int i = 0; i < 400; ++i) {
            DiagnosticLog::record("space", std::to_string(i), "skip=first-space", "app");
            // The fixed clock makes lines predictable: i = 7 gives t space buf="7"
            // skip=first-space front=app.
            expected += "t space buf=\"" + std::to_string(i) + "\" skip=first-space front=app\n";
            tolva::app::writeStatusFile(
                tolva::app::currentStatusSnapshot(true, true, true, tolva::app::MonitorStatus{i, 0, "n"}));
        }
        deferred.finish();
    }
    EXPECT_EQ(readText(folder.file("tolva-events.log")), expected);
    const auto status = readText(folder.file("tolva-status.txt"));
    ASSERT_TRUE(status);
    // 399 is the last i, so an older snapshot landing last would fail here.
    EXPECT_NE(status->find("keys=399\n"), std::string::npos);
    EXPECT_TRUE(status->ends_with("t space buf=\"399\" skip=first-space front=app")) << *status;
    DiagnosticLog::reset();
}

}  // namespace
