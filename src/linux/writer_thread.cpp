#include "linux/writer_thread.h"

namespace tolva::linux_host {

WriterThread::WriterThread() : thread_([this] { work(); }) {}

WriterThread::~WriterThread() {
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void WriterThread::post(std::function<void()> job) {
    {
        std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void WriterThread::drain() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return jobs_.empty() && !running_; });
}

void WriterThread::work() {
    std::unique_lock guard(lock_);
    while (true) {
        changed_.wait(guard, [this] { return ending_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // ending, with nothing left
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        guard.unlock();
        job();
        guard.lock();
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace tolva::linux_host
