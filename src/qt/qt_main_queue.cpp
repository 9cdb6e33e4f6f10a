/*
 * Hands work to Qt's event loop with context_ as the receiver, either at once or after a delay.
 */
#include "qt/qt_main_queue.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace tolva::qt {

void QtMainQueue::async(std::function<void()> work) {
    QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

void QtMainQueue::asyncAfter(double seconds, std::function<void()> work) {
    // A delay that is not finite becomes 0, and the others are clamped before rounding: -1 gives 0
    // ms and 0.25 gives 250 ms.
    const double milliseconds = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 86'400'000.0) : 0.0;
    QTimer::singleShot(std::chrono::milliseconds(std::llround(milliseconds)), Qt::PreciseTimer, &context_,
                       std::move(work));
}

}  // namespace tolva::qt
