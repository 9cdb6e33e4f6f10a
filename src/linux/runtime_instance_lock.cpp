/*
 * Keeps one running instance per key with a locked file and a Unix socket beside it. claim()
 * settles the folder, takes the lock and starts listening; if the lock is already held, it
 * connects to the holder's socket instead and reports alreadyRunning. The main loop watches the
 * listening socket, and a connection from the same user posts the activation handler. release()
 * takes it all down again, giving up the lock last.
 */
#include "linux/runtime_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tolva::linux_host {
namespace {

// ":0.0" -> "_0.0": a file-name-safe form of the key.
std::string safeName(const std::string& key) {
    std::string name;
    // A '/' also becomes '_', so the key cannot name another folder. Distinct keys can share a
    // name: "a:b" and "a_b" both give "a_b". The cast is needed because isalnum is undefined for
    // negative values.
    for (char c : key) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? c : '_';
    return name.empty() ? "default" : name;
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating NUL, which the copy below includes.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::optional<std::string> RuntimeInstanceLock::runtimeFolder(std::string* why) {
    // Only an absolute path is taken; an empty or relative value falls through to the folder in
    // /tmp.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') return runtime;
    const std::string folder = "/tmp/tolva-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why != nullptr) *why = "cannot create " + folder + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    // An existing folder gets here too, so it is checked whoever made it. lstat makes a symbolic
    // link fail the folder test; mode 0755 fails the last one, as 0755 & 0077 is 0055.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 0077) != 0) {
        if (why != nullptr) *why = folder + " is not a private folder of this user";
        return std::nullopt;
    }
    return folder;
}

RuntimeInstanceLock::RuntimeInstanceLock(platform::MainLoop& loop, std::string key, std::optional<std::string> folder)
    : loop_(loop), key_(std::move(key)), folder_(std::move(folder)) {}

RuntimeInstanceLock::~RuntimeInstanceLock() { release(); }

std::string RuntimeInstanceLock::lockPath() const {
    return folder_.value_or("") + "/tolva-" + safeName(key_) + ".lock";
}

std::string RuntimeInstanceLock::socketPath() const {
    return folder_.value_or("") + "/tolva-" + safeName(key_) + ".sock";
}

platform::InstanceClaim RuntimeInstanceLock::claim() {
    // A second open and flock would conflict with this object's own lock and report
    // alreadyRunning.
    if (lockFd_ >= 0) return platform::InstanceClaim::claimed;
    if (!folder_) {
        std::string why;
        folder_ = runtimeFolder(&why);
        if (!folder_) {
            failure_ = why;
            return platform::InstanceClaim::failed;
        }
    }
    // No O_TRUNC: the file may hold the running instance's pid. O_CLOEXEC keeps an executed child
    // from inheriting the descriptor and holding the lock after this process ends.
    const int fd = open(lockPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure_ = "cannot open " + lockPath() + ": " + std::strerror(errno);
        return platform::InstanceClaim::failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error != EWOULDBLOCK) {
            failure_ = "cannot lock " + lockPath() + ": " + std::strerror(error);
            return platform::InstanceClaim::failed;
        }
        // Ask the running instance to come forward; it may not listen (a moment after its start).
        const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        if (client >= 0 && fillAddress(socketPath(), address) &&
            connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const char request[] = "activate\n";
            // The instance may close the connection before the request is written: no SIGPIPE then.
            [[maybe_unused]] const ssize_t sent = send(client, request, sizeof request - 1, MSG_NOSIGNAL);
        }
        if (client >= 0) close(client);
        return platform::InstanceClaim::alreadyRunning;
    }
    lockFd_ = fd;
    const std::string pid = std::to_string(getpid()) + "\n";
    // Emptied first, or "99" written over "12345" would leave stray digits. The pid is informative
    // only; a failure here does not undo the claim.
    if (ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = write(fd, pid.data(), pid.size());
    }
    listen();
    return platform::InstanceClaim::claimed;
}

void RuntimeInstanceLock::listen() {
    // Holding the lock makes the socket path ours: a stale one from a crash is replaced.
    const std::string path = socketPath();
    unlink(path.c_str());
    // Non-blocking, so acceptOne() returns at once if the client has already gone.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    if (fd < 0 || !fillAddress(path, address) || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        if (fd >= 0) close(fd);
        return;  // the instance stays unique; it only cannot be asked to come forward
    }
    chmod(path.c_str(), 0600);
    listenFd_ = fd;
    watch_ = loop_.watch(fd, platform::fdReadable, [this](unsigned) { acceptOne(); });
}

void RuntimeInstanceLock::acceptOne() {
    const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel supplies these credentials, so the client cannot simply state another uid.
    const bool sameUser = getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
    close(client);
    if (sameUser && handler_) loop_.post(handler_);
}

void RuntimeInstanceLock::release() {
    // The watch goes before its descriptor is closed, so the loop does not poll a closed or reused
    // number.
    watch_.reset();
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
        // Removed while the lock is still held; later, the path could already belong to a new
        // instance.
        unlink(socketPath().c_str());
    }
    if (lockFd_ >= 0) {
        close(lockFd_);  // releases the lock; the file stays for the next claim
        lockFd_ = -1;
    }
}

}  // namespace tolva::linux_host
