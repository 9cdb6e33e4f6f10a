#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

// Flat binary sections read in place: values and arrays in a fixed order,
// each array starting on an 8-byte boundary, so that a reader hands out spans
// over the bytes instead of copying. Every read is checked against the end.
namespace tolva::engine {

inline constexpr std::size_t section_alignment = 8;

class SectionWriter {
public:
    template <typename T>
    void put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const std::size_t at = bytes_.size();
        bytes_.resize(at + sizeof(T));
        std::memcpy(bytes_.data() + at, &value, sizeof(T));
    }

    // The items alone: their count is part of what the reader already knows.
    template <typename T>
    void put_array(std::span<const T> items) {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= section_alignment);
        pad();
        const std::size_t at = bytes_.size();
        bytes_.resize(at + items.size_bytes());
        if (!items.empty()) std::memcpy(bytes_.data() + at, items.data(), items.size_bytes());
    }
    template <typename T>
    void put_array(const std::vector<T>& items) {
        put_array(std::span<const T>(items));
    }

    void pad() { bytes_.resize((bytes_.size() + section_alignment - 1) / section_alignment * section_alignment, '\0'); }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

// Reads what a SectionWriter wrote, in the same order. The section must start
// on an 8-byte boundary. A read past the end sets the failed flag and yields
// empty values from then on.
class SectionReader {
public:
    explicit SectionReader(std::span<const std::byte> bytes) : bytes_(bytes) {
        if (reinterpret_cast<std::uintptr_t>(bytes.data()) % section_alignment != 0) failed_ = true;
    }

    template <typename T>
    T get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (failed_ || bytes_.size() - at_ < sizeof(T)) {
            failed_ = true;
            return value;
        }
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }

    template <typename T>
    std::span<const T> get_array(std::uint64_t count) {
        static_assert(alignof(T) <= section_alignment);
        const std::size_t start = (at_ + section_alignment - 1) / section_alignment * section_alignment;
        if (failed_ || start > bytes_.size() || count > (bytes_.size() - start) / sizeof(T)) {
            failed_ = true;
            return {};
        }
        at_ = start + static_cast<std::size_t>(count) * sizeof(T);
        return {reinterpret_cast<const T*>(bytes_.data() + start), static_cast<std::size_t>(count)};
    }

    bool failed() const { return failed_; }
    // Whether everything was read, to the last byte.
    bool at_end() const { return !failed_ && at_ == bytes_.size(); }

private:
    std::span<const std::byte> bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace tolva::engine
