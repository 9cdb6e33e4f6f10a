#pragma once

#include <QObject>

#include "platform/main_loop.h"

namespace tolva::qt {

// The application's main loop as Qt's event loop: posted work runs as queued calls, timers are
// QTimers, file descriptors are watched by socket notifiers, and quit() ends QCoreApplication::exec.
// Work still pending when the loop object is destroyed is dropped.
class QtMainLoop final : public platform::MainLoop {
public:
    QtMainLoop() = default;
    QtMainLoop(const QtMainLoop&) = delete;
    QtMainLoop& operator=(const QtMainLoop&) = delete;

    void post(std::function<void()> work) override;
    [[nodiscard]] std::unique_ptr<platform::Timer> after(double seconds, std::function<void()> work) override;
    [[nodiscard]] std::unique_ptr<platform::Timer> every(double seconds, std::function<void()> work) override;
    [[nodiscard]] std::unique_ptr<platform::FdWatch> watch(int fd, unsigned events,
                                                           std::function<void(unsigned ready)> ready) override;
    void quit() override;

private:
    // The context object of the posted calls: they are dropped with it.
    QObject context_;
};

}  // namespace tolva::qt
