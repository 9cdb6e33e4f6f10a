#pragma once

#include <functional>
#include <memory>

#include "platform/main_loop.h"

namespace tolva::qt {

// Turns SIGTERM, SIGINT and SIGHUP into a call of `terminate` on the main loop (through a pipe the
// loop watches), so the program shuts down in order: grabs released, keycodes given back, the
// status icon removed. One per process; the signals' default handling comes back when it goes.
class TerminationSignals {
public:
    TerminationSignals(platform::MainLoop& loop, std::function<void()> terminate);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::function<void()> terminate_;
    std::unique_ptr<platform::FdWatch> watch_;
};

}  // namespace tolva::qt
