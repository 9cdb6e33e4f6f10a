#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace tolva::e2e {

// A program started by a test, stopped by its process id when the handle goes (SIGTERM, then
// SIGKILL after a grace period). Its standard output and error go to `logPath` (or /dev/null).
class ChildProcess {
public:
    ChildProcess() = default;
    // Runs argv[0] (looked up in PATH) with the environment `env` added to this process's own.
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                 const std::string& logPath = {}, const std::vector<int>& keepFds = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Sends the signal (SIGTERM by default) and waits up to `graceSeconds` before SIGKILL. Returns
    // the exit status as waitpid reports it.
    int stop(int signal = 15, double graceSeconds = 5.0);
    // Waits up to `seconds` for the process to end by itself; the exit code, or -1 on a time-out or
    // a death by signal (then signalled() tells which).
    int waitForExit(double seconds);
    int exitSignal() const { return signal_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
    int signal_ = 0;
    bool reaped_ = false;
};

// Whether a program can be found in PATH.
bool programExists(const std::string& name);

}  // namespace tolva::e2e
