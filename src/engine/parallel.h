#pragma once

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

// Construction runs two pieces of work at once: the machine has at least two
// cores, and start-up waits for the engine.
namespace tolva::engine {

// Runs `here` on the calling thread and `there` on a second one, and returns
// when both are done. An exception from either is rethrown (the one from
// `here` first). Without a second thread both run here, `there` first, so
// that `here` may wait for what `there` makes.
template <typename Here, typename There>
void run_in_parallel(Here&& here, There&& there) {
    std::exception_ptr there_failed;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                there();
            } catch (...) {
                there_failed = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        there();
        here();
        return;
    }
    std::exception_ptr here_failed;
    try {
        here();
    } catch (...) {
        here_failed = std::current_exception();
    }
    worker.join();
    if (here_failed) std::rethrow_exception(here_failed);
    if (there_failed) std::rethrow_exception(there_failed);
}

}  // namespace tolva::engine
