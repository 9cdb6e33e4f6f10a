#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tolva::linux_host {

// Runs jobs (writes of the diagnostic files) one after another, in the order posted, on a thread
// of its own, so that the main loop, which decides on the user's grabbed keys while the keyboard
// is frozen, never waits for the disk. A job must not touch what the main thread owns.
class WriterThread {
public:
    WriterThread();
    // Runs what is still queued, then ends the thread.
    ~WriterThread();
    WriterThread(const WriterThread&) = delete;
    WriterThread& operator=(const WriterThread&) = delete;

    void post(std::function<void()> job);
    // Returns once every job posted before the call has run.
    void drain();

private:
    void work();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false;  // a job is being run
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace tolva::linux_host
