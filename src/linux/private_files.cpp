#include "linux/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tolva::linux_host {
namespace {

using platform::PrivateFileStatus;

constexpr mode_t kPrivateMode = 0600;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports a failed close (which can be the first sign of a failed write).
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string describe(const std::string& path, std::string_view what) { return path + ": " + std::string(what); }

std::string describeErrno(const std::string& path, int error) { return describe(path, std::strerror(error)); }

// Why an opened (or looked-up) file must be left alone, or nothing when it is ours to use.
std::optional<std::string_view> refusal(const struct stat& info, bool singleName) {
    if (S_ISLNK(info.st_mode)) return "is a symbolic link";
    if (!S_ISREG(info.st_mode)) return "is not a plain file";
    if (info.st_uid != ::geteuid()) return "is owned by another user";
    if (singleName && info.st_nlink != 1) return "has more than one name";
    return std::nullopt;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::pair<std::string, std::string> splitPath(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

void syncFolder(const std::string& folder) {
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

// Opens without following a link in the last component unless `follow`; O_NONBLOCK keeps a
// planted FIFO from blocking the open.
int openNoFollow(const std::string& path, int flags, bool follow = false) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | (follow ? 0 : O_NOFOLLOW) | O_NONBLOCK | O_CLOEXEC, kPrivateMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A folder of the user's that no other user can write to: links in it are the user's own doing.
// A group that may write counts only when it is the user's own group.
bool isOwnFolder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (info.st_uid != ::geteuid() || (info.st_mode & S_IWOTH) != 0) return false;
    return (info.st_mode & S_IWGRP) == 0 || info.st_gid == ::getegid();
}

// The file a link leads to, all links resolved; nothing (errno set) when it leads nowhere.
std::optional<std::string> resolvedLinkTarget(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// A link in a folder of the user's may be read only when its target lies in one too: the
// refusal when it does not (or cannot be resolved), else nothing.
std::optional<platform::PrivateFileRead> refusedLinkRead(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return std::nullopt;
    const auto target = resolvedLinkTarget(path);
    if (!target) return platform::PrivateFileRead{PrivateFileStatus::failed, {}, describeErrno(path, errno)};
    if (!isOwnFolder(splitPath(*target).first)) {
        return platform::PrivateFileRead{
            PrivateFileStatus::refused, {}, describe(path, "is a symbolic link into a folder others can write to")};
    }
    return std::nullopt;
}

// The file a link in a folder of the user's leads to, when it lies in one too; else why the link
// is not followed.
std::variant<std::string, platform::PrivateFileReplace> ownLinkTarget(const std::string& path) {
    const auto resolved = resolvedLinkTarget(path);
    if (!resolved) {
        if (errno == ENOENT)
            return platform::PrivateFileReplace{PrivateFileStatus::refused,
                                                describe(path, "is a symbolic link to nothing")};
        return platform::PrivateFileReplace{PrivateFileStatus::failed, describeErrno(path, errno)};
    }
    if (!isOwnFolder(splitPath(*resolved).first)) {
        return platform::PrivateFileReplace{PrivateFileStatus::refused,
                                            describe(path, "is a symbolic link into a folder others can write to")};
    }
    return *resolved;
}

}  // namespace

platform::PrivateFileRead PosixPrivateFiles::read(const std::string& path) {
    const bool relaxed = options_.followLinksInOwnFolder && isOwnFolder(splitPath(path).first);
    FileDescriptor fd(openNoFollow(path, O_RDONLY, relaxed));
    if (!fd.valid()) {
        const int error = errno;
        if (error == ENOENT) return {PrivateFileStatus::missing, {}, {}};
        if (error == ELOOP) return {PrivateFileStatus::refused, {}, describe(path, "is a symbolic link")};
        return {PrivateFileStatus::failed, {}, describeErrno(path, error)};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return {PrivateFileStatus::failed, {}, describeErrno(path, errno)};
    if (auto why = refusal(info, !relaxed)) return {PrivateFileStatus::refused, {}, describe(path, *why)};
    if (relaxed) {
        if (auto refused = refusedLinkRead(path)) return std::move(*refused);
    }

    const std::uint64_t limit = options_.maxReadBytes;
    const auto tooLarge = [&] {
        return platform::PrivateFileRead{
            PrivateFileStatus::failed, {}, describe(path, "is larger than " + std::to_string(limit) + " bytes")};
    };
    if (limit != 0 && static_cast<std::uint64_t>(info.st_size) > limit) return tooLarge();
    std::string contents;
    std::vector<char> chunk(std::size_t{64} * 1024);
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return {PrivateFileStatus::failed, {}, describeErrno(path, errno)};
        }
        if (got == 0) break;
        contents.append(chunk.data(), static_cast<std::size_t>(got));
        // The file may have grown since it was measured.
        if (limit != 0 && contents.size() > limit) return tooLarge();
    }
    return {PrivateFileStatus::ok, std::move(contents), {}};
}

platform::PrivateFileAppend PosixPrivateFiles::append(const std::string& path, std::string_view data) {
    FileDescriptor fd(openNoFollow(path, O_WRONLY | O_APPEND | O_CREAT));
    if (!fd.valid()) {
        const int error = errno;
        if (error == ELOOP) return {PrivateFileStatus::refused, 0, describe(path, "is a symbolic link")};
        return {PrivateFileStatus::failed, 0, describeErrno(path, error)};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return {PrivateFileStatus::failed, 0, describeErrno(path, errno)};
    if (auto why = refusal(info, true)) return {PrivateFileStatus::refused, 0, describe(path, *why)};
    // A file of ours left with wider permissions, or created under a restrictive umask, is set right.
    if ((info.st_mode & 07777) != kPrivateMode && ::fchmod(fd.get(), kPrivateMode) != 0) {
        return {PrivateFileStatus::failed, 0, describeErrno(path, errno)};
    }
    if (!writeAll(fd.get(), data)) return {PrivateFileStatus::failed, 0, describeErrno(path, errno)};
    const off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end < 0) return {PrivateFileStatus::failed, 0, describeErrno(path, errno)};
    if (!fd.close()) return {PrivateFileStatus::failed, 0, describeErrno(path, errno)};
    return {PrivateFileStatus::ok, static_cast<std::uint64_t>(end), {}};
}

platform::PrivateFileReplace PosixPrivateFiles::replace(const std::string& path, std::string_view data) {
    // Whatever sits at the path now must be a plain file of ours (or nothing), or, where links are
    // followed, a link to one: then the target is replaced. The rename below replaces the entry
    // itself, so a second name of the old file elsewhere does not matter.
    std::string target = path;
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        if (S_ISLNK(existing.st_mode) && options_.followLinksInOwnFolder && isOwnFolder(splitPath(path).first)) {
            auto followed = ownLinkTarget(path);
            if (auto* refused = std::get_if<platform::PrivateFileReplace>(&followed)) return std::move(*refused);
            target = std::move(std::get<std::string>(followed));
            if (::lstat(target.c_str(), &existing) != 0)
                return {PrivateFileStatus::failed, describeErrno(target, errno)};
        }
        if (auto why = refusal(existing, false)) return {PrivateFileStatus::refused, describe(path, *why)};
    } else if (errno != ENOENT) {
        return {PrivateFileStatus::failed, describeErrno(path, errno)};
    }

    const auto [folder, name] = splitPath(target);
    std::string temporary = folder + "/." + name + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) return {PrivateFileStatus::failed, describeErrno(path, errno)};

    auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        return platform::PrivateFileReplace{PrivateFileStatus::failed, describeErrno(path, error)};
    };
    if (::fchmod(fd.get(), kPrivateMode) != 0) return fail(errno);
    if (!writeAll(fd.get(), data)) return fail(errno);
    if (options_.syncReplacements && ::fsync(fd.get()) != 0) return fail(errno);
    if (!fd.close()) return fail(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
    if (options_.syncReplacements) syncFolder(folder);
    return {PrivateFileStatus::ok, {}};
}

}  // namespace tolva::linux_host
