#pragma once

#include <string>

namespace tolva::x11 {

// On a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), unbinds the keycodes this process
// bound to characters (the root window's record of them) through a connection opened for that
// purpose now, then dies of the signal as it would have. This is a last effort from a dying process;
// the next start unbinds whatever is still recorded (UnicodeKeycodes::cleanUpAfterCrash).
// Installing again for the same display changes nothing.
void installCrashCleanup(const std::string& display);

}  // namespace tolva::x11
