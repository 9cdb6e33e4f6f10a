/*
 * Opens a spare connection ahead of time and installs one handler for the fatal signals, which
 * restores the default actions, cleans up once and raises the signal again.
 */
#include "x11/crash_cleanup.h"

#include <X11/Xlib.h>
#include <signal.h>

#include "x11/unicode_keycodes.h"

namespace tolva::x11 {
namespace {

Display* cleanupDisplay = nullptr;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void onFatalSignal(int signal) {
    // Later signals, and this one when it is raised again, take their default course.
    for (int fatal : kFatalSignals) ::signal(fatal, SIG_DFL);
    if (Display* display = cleanupDisplay; display != nullptr) {
        cleanupDisplay = nullptr;
        UnicodeKeycodes::cleanUpAfterCrash(display);
    }
    // The signal is blocked while its handler runs, so the raised one takes effect when the
    // handler returns.
    raise(signal);
}

}  // namespace

void installCrashCleanup(const std::string& display) {
    if (cleanupDisplay != nullptr) return;
    cleanupDisplay = XOpenDisplay(display.c_str());
    // Without a connection no handler is installed, and a later call may try again.
    if (cleanupDisplay == nullptr) return;
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int fatal : kFatalSignals) sigaction(fatal, &action, nullptr);
}

}  // namespace tolva::x11
