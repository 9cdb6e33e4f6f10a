#pragma once

#include <cstddef>
#include <new>

// Allocator for the engine's large tables. Blocks of a megabyte or more are
// mapped on their own and, where the kernel supports it, backed by huge pages:
// filling a table of several megabytes then takes a handful of page faults
// instead of thousands. Smaller blocks come from the ordinary heap.
namespace tolva::engine {

void* bulk_allocate(std::size_t bytes);
void bulk_deallocate(void* block, std::size_t bytes) noexcept;

template <typename T>
struct BulkAllocator {
    using value_type = T;

    BulkAllocator() = default;
    template <typename U>
    BulkAllocator(const BulkAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(bulk_allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { bulk_deallocate(block, count * sizeof(T)); }

    template <typename U>
    bool operator==(const BulkAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace tolva::engine
