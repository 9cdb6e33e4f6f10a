/*
 * Turns a data file into an engine through a read-only mapping instead of a buffer. The descriptor
 * is needed only until mmap returns, then a shared Mapping owns the pages and goes along to
 * engine_from_data. Every failure comes back as a string that names the path.
 */
#include "embedded/engine_data_file.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/engine_data.h"

namespace tolva::embedded {
namespace {

// Unmaps the pages when the last shared_ptr to it goes. A copy of the struct would unmap the same
// range twice, so share it by pointer.
struct Mapping {
    void* address = nullptr;
    std::size_t size = 0;
    ~Mapping() {
        if (address != nullptr) ::munmap(address, size);
    }
};

}  // namespace

engine::EngineOrError engine_from_file(const std::string& path) {
    const auto failed = [&path](const std::string& what) { return "cannot read " + path + ": " + what; };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return failed(std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return failed("not a regular file");
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of zero, so an empty file gets its own message here.
    if (size == 0) {
        ::close(fd);
        return path + ": engine data: the file is empty";
    }
    // Mapped pages are read on demand and belong to the page cache: several
    // processes share them, and the system may drop them when memory is short.
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    const int map_error = errno;
    ::close(fd);
    if (address == MAP_FAILED) return failed(std::strerror(map_error));
    auto mapping = std::make_shared<Mapping>();
    mapping->address = address;
    mapping->size = size;
    const std::span<const std::byte> bytes(static_cast<const std::byte*>(address), size);
    engine::EngineOrError result = engine::engine_from_data(bytes, engine::DataChecks{true}, mapping);
    if (std::string* error = std::get_if<std::string>(&result)) *error = path + ": " + *error;
    return result;
}

}  // namespace tolva::embedded
