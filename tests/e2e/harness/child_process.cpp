/*
 * Starts a program in its own process group and tracks it until it has been waited for. The
 * constructor prepares arguments and environment, forks and executes; running() polls without
 * blocking and records the end once, and waitForExit() and stop() are built on it. A pid_ of zero
 * or less means that the handle owns no process, which is the state after a default construction,
 * a failed fork, a move or a stop().
 */
#include "harness/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace tolva::e2e {
namespace {

// True only if the process has ended and was collected by this call. A process still running, or
// an error from waitpid, gives false.
bool reap(pid_t pid, int& status, bool block) {
    const pid_t done = waitpid(pid, &status, block ? 0 : WNOHANG);
    return done == pid;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                           const std::string& logPath, const std::vector<int>& keepFds) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line = *entry;
        const std::string name = line.substr(0, line.find('='));
        // Inherited entries that `env` also names are left out, so a name is not passed twice with
        // two values.
        if (!env.count(name)) environment.push_back(line);
    }
    for (const auto& [name, value] : env) environment.push_back(std::string(name).append("=").append(value));
    std::vector<char*> args, envp;
    // These pointers borrow from argv and environment, which must stay unchanged until the exec.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    for (auto& line : environment) envp.push_back(line.data());
    envp.push_back(nullptr);
    const std::string log = logPath.empty() ? "/dev/null" : logPath;

    pid_ = fork();
    if (pid_ == 0) {
        setpgid(0, 0);  // its own group, so that a terminal's Ctrl+C does not reach it twice
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        const long maxFd = sysconf(_SC_OPEN_MAX);
        // Drops inherited descriptors other than those in keepFds. A copy of a pipe's writing end
        // left open here would keep its reader from seeing the end of the data.
        for (int fd = 3; fd < maxFd && fd < 4096; ++fd)
            if (std::find(keepFds.begin(), keepFds.end(), fd) == keepFds.end()) close(fd);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) stop();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        if (pid_ > 0) stop();
        // The source gives up the process id, so its destructor does not stop a process that now
        // belongs here.
        pid_ = std::exchange(other.pid_, -1);
        status_ = other.status_;
        signal_ = other.signal_;
        reaped_ = other.reaped_;
    }
    return *this;
}

bool ChildProcess::running() {
    // After the process is collected its id may be given to another one, so it must not be waited
    // for again.
    if (pid_ <= 0 || reaped_) return false;
    if (reap(pid_, status_, false)) {
        reaped_ = true;
        if (WIFSIGNALED(status_)) signal_ = WTERMSIG(status_);
        return false;
    }
    return true;
}

int ChildProcess::waitForExit(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (pid_ <= 0) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int ChildProcess::stop(int signal, double graceSeconds) {
    if (pid_ <= 0) return -1;
    if (running()) {
        kill(pid_, signal);
        // -1 stands for a time-out and also for a death by signal; running() tells them apart, so
        // SIGKILL goes only to a process that is still there.
        if (waitForExit(graceSeconds) == -1 && running()) {
            kill(pid_, SIGKILL);
            reap(pid_, status_, true);
            reaped_ = true;
        }
    }
    const int status = status_;
    // Ends the ownership: a second stop() returns -1 and sends nothing.
    pid_ = -1;
    return status;
}

bool programExists(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string paths = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // With "a:b" start goes 0, 2, 4 and the loop ends; the last entry has no colon, so its end is
    // the length of the string.
    while (start <= paths.size()) {
        const std::size_t end = std::min(paths.find(':', start), paths.size());
        const std::string candidate = paths.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace tolva::e2e
