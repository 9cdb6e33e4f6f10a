#pragma once

#include <QObject>

#include "platform/main_queue.h"

namespace tolva::qt {

// Work for the main thread, run by Qt's event loop: `async` after the current event, `asyncAfter`
// from a single-shot timer. Work still queued when the queue is destroyed is dropped.
class QtMainQueue final : public platform::MainQueue {
public:
    QtMainQueue() = default;
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    void async(std::function<void()> work) override;
    void asyncAfter(double seconds, std::function<void()> work) override;

private:
    // The context object of the queued calls: they are dropped with it.
    QObject context_;
};

}  // namespace tolva::qt
