#include "qt/qt_main_loop.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tolva::qt {

namespace {

int milliseconds(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    return static_cast<int>(std::lround(std::clamp(seconds * 1000.0, 0.0, 86'400'000.0)));
}

// A QTimer behind the platform's handle. The work may cancel its own timer, or destroy the handle,
// while it runs: the QTimer is then deleted once the work has returned.
class QtTimer final : public platform::Timer {
public:
    QtTimer(double seconds, bool repeating, std::function<void()> work)
        : timer_(new QTimer), work_(std::make_shared<std::function<void()>>(std::move(work))), repeating_(repeating) {
        timer_->setSingleShot(!repeating);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this, work = work_] {
            if (!repeating_) fired_ = true;
            // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the handle may go while the work runs
            const auto keep = work;
            (*keep)();
        });
        timer_->start(milliseconds(seconds));
    }
    ~QtTimer() override {
        timer_->stop();
        timer_->deleteLater();
    }

    void cancel() override {
        cancelled_ = true;
        timer_->stop();
    }
    bool isActive() const override { return !cancelled_ && !fired_; }

private:
    QTimer* timer_;
    std::shared_ptr<std::function<void()>> work_;
    bool repeating_;
    bool cancelled_ = false;
    bool fired_ = false;
};

class QtFdWatch final : public platform::FdWatch {
public:
    QtFdWatch(int fd, unsigned events, std::function<void(unsigned ready)> ready)
        : ready_(std::make_shared<std::function<void(unsigned)>>(std::move(ready))) {
        if (events & platform::fdReadable) add(fd, QSocketNotifier::Read, platform::fdReadable);
        if (events & platform::fdWritable) add(fd, QSocketNotifier::Write, platform::fdWritable);
    }
    ~QtFdWatch() override {
        for (QSocketNotifier* notifier : notifiers_) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }

private:
    void add(int fd, QSocketNotifier::Type type, unsigned bit) {
        auto* notifier = new QSocketNotifier(fd, type);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [ready = ready_, bit] {
            // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the watch may go while the handler runs
            const auto keep = ready;
            (*keep)(bit);
        });
        notifiers_.push_back(notifier);
    }

    std::shared_ptr<std::function<void(unsigned)>> ready_;
    std::vector<QSocketNotifier*> notifiers_;
};

}  // namespace

void QtMainLoop::post(std::function<void()> work) {
    QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

std::unique_ptr<platform::Timer> QtMainLoop::after(double seconds, std::function<void()> work) {
    return std::make_unique<QtTimer>(seconds, false, std::move(work));
}

std::unique_ptr<platform::Timer> QtMainLoop::every(double seconds, std::function<void()> work) {
    return std::make_unique<QtTimer>(seconds, true, std::move(work));
}

std::unique_ptr<platform::FdWatch> QtMainLoop::watch(int fd, unsigned events,
                                                     std::function<void(unsigned ready)> ready) {
    return std::make_unique<QtFdWatch>(fd, events, std::move(ready));
}

void QtMainLoop::quit() {
    // exit() rather than quit(): quitting would first ask every window to close, and the status
    // panel refuses.
    QMetaObject::invokeMethod(
        &context_, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace tolva::qt
