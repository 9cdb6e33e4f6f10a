/*
 * Maps paths to contents under one mutex. While the failure switch is set, read, append and
 * replace return before touching the map, so earlier contents survive.
 */
#include "sim/memory_private_files.h"

namespace tolva::sim {

using platform::PrivateFileStatus;

platform::PrivateFileRead MemoryPrivateFiles::read(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (failing_) return {PrivateFileStatus::failed, {}, path + ": input/output error"};
    auto found = files_.find(path);
    if (found == files_.end()) return {PrivateFileStatus::missing, {}, {}};
    return {PrivateFileStatus::ok, found->second, {}};
}

platform::PrivateFileAppend MemoryPrivateFiles::append(const std::string& path, std::string_view data) {
    std::lock_guard lock(mutex_);
    if (failing_) return {PrivateFileStatus::failed, 0, path + ": no space left on device"};
    // Creates an empty entry for a new path, so append needs no earlier write.
    std::string& file = files_[path];
    file.append(data);
    // The size is the whole file's, not the part added: appending "de" to "abc" gives 5.
    return {PrivateFileStatus::ok, file.size(), {}};
}

platform::PrivateFileReplace MemoryPrivateFiles::replace(const std::string& path, std::string_view data) {
    std::lock_guard lock(mutex_);
    if (failing_) return {PrivateFileStatus::failed, path + ": no space left on device"};
    files_[path] = std::string(data);
    return {PrivateFileStatus::ok, {}};
}

// Doesn't check the failure switch, so contents stay visible while the other operations fail.
std::optional<std::string> MemoryPrivateFiles::contents(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = files_.find(path);
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

void MemoryPrivateFiles::setFailing(bool failing) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
}

}  // namespace tolva::sim
