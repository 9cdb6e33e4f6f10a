/*
 * Serves small requests from operator new and large ones from their own mapping, aligned to 2 MiB.
 * Nothing records which way a block came: bulk_deallocate works it out again from the byte count,
 * so it must get the count given to bulk_allocate.
 */
#include "engine/bulk_allocator.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tolva::engine {
namespace {

constexpr std::size_t bulk_threshold = std::size_t{1} << 20;
constexpr std::size_t huge_page = std::size_t{2} << 20;

// Rounds up to whole 2 MiB units: 3 MiB becomes 4 MiB.
constexpr std::size_t rounded(std::size_t bytes) { return (bytes + huge_page - 1) & ~(huge_page - 1); }

}  // namespace

#if defined(__linux__)

void* bulk_allocate(std::size_t bytes) {
    if (bytes < bulk_threshold) return ::operator new(bytes);
    // Map one huge page more than needed so that the block can start on a huge-page boundary.
    const std::size_t size = rounded(bytes);
    void* mapped = mmap(nullptr, size + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + huge_page - 1) & ~(std::uintptr_t{huge_page} - 1);
    // For 3 MiB, 6 MiB are mapped. If they start 0.5 MiB past a boundary, the head of 1.5 MiB and
    // the tail of 0.5 MiB are unmapped, which leaves exactly the 4 MiB that bulk_deallocate will
    // unmap.
    const std::size_t head = aligned - start;
    if (head > 0) munmap(mapped, head);
    const std::size_t tail = huge_page - head;
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, size, MADV_HUGEPAGE);  // advice only: without huge pages the block still works
    return block;
}

void bulk_deallocate(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < bulk_threshold) {
        ::operator delete(block);
        return;
    }
    munmap(block, rounded(bytes));
}

#else

void* bulk_allocate(std::size_t bytes) { return ::operator new(bytes); }
void bulk_deallocate(void* block, std::size_t) noexcept { ::operator delete(block); }

#endif

}  // namespace tolva::engine
