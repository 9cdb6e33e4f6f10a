/*
 * Bridges signals to the main loop: the handler only writes a byte to a pipe, and the loop's watch
 * then calls `terminate` as ordinary code.
 */
#include "qt/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace tolva::qt {

namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};
int pipeFds[2] = {-1, -1};

// May interrupt code anywhere, so it uses only write(), which is allowed in a handler, and
// restores errno for the interrupted code.
extern "C" void noteSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(pipeFds[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(platform::MainLoop& loop, std::function<void()> terminate)
    : terminate_(std::move(terminate)) {
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    watch_ = loop.watch(pipeFds[0], platform::fdReadable, [this](unsigned) {
        char buffer[16];
        // Drains the pipe, so several signals waiting together cause one call. The loop ends
        // because the read end is non-blocking.
        while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
        }
        if (terminate_) terminate_();
    });
    // Handlers are installed last, once the pipe and its watch exist; if the pipe fails, the
    // default handling stays.
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // Handlers go first, then the watch, then the descriptors, so neither is left using a closed
    // pipe.
    for (const int signal : kSignals) std::signal(signal, SIG_DFL);
    watch_.reset();
    for (int& fd : pipeFds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

}  // namespace tolva::qt
