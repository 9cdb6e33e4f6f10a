#pragma once

#include <fcitx-utils/event.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "platform/main_loop.h"

namespace tolva::fcitx5 {

// The main loop role over fcitx5's own event loop: the module's work runs on fcitx5's thread,
// between its events. The loop belongs to fcitx5, so quit() does nothing.
class Fcitx5MainLoop final : public platform::MainLoop {
public:
    explicit Fcitx5MainLoop(fcitx::EventLoop& loop) : loop_(loop) {}
    ~Fcitx5MainLoop() override;
    Fcitx5MainLoop(const Fcitx5MainLoop&) = delete;
    Fcitx5MainLoop& operator=(const Fcitx5MainLoop&) = delete;

    void post(std::function<void()> work) override;
    [[nodiscard]] std::unique_ptr<platform::Timer> after(double seconds, std::function<void()> work) override;
    [[nodiscard]] std::unique_ptr<platform::Timer> every(double seconds, std::function<void()> work) override;
    [[nodiscard]] std::unique_ptr<platform::FdWatch> watch(int fd, unsigned events,
                                                           std::function<void(unsigned ready)> ready) override;
    void quit() override {}

private:
    std::unique_ptr<platform::Timer> schedule(double seconds, bool repeating, std::function<void()> work);

    fcitx::EventLoop& loop_;
    // The posted work not run yet, in order; each runs once from a zero-delay timer.
    std::list<std::unique_ptr<platform::Timer>> posted_;
};

}  // namespace tolva::fcitx5
