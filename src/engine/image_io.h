#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

// A flat binary image read in place: values and arrays in a fixed order, each
// array preceded by its length and starting on a cache-line boundary, so that
// a reader can hand out spans over the image instead of copying.
namespace tolva::engine {

inline constexpr std::size_t image_alignment = 64;

class ImageWriter {
public:
    template <typename T>
    void put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const std::size_t at = bytes_.size();
        bytes_.resize(at + sizeof(T));
        std::memcpy(bytes_.data() + at, &value, sizeof(T));
    }

    template <typename T>
    void put_array(std::span<const T> items) {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= image_alignment);
        put(static_cast<std::uint64_t>(items.size()));
        bytes_.resize((bytes_.size() + image_alignment - 1) / image_alignment * image_alignment, '\0');
        const std::size_t at = bytes_.size();
        bytes_.resize(at + items.size_bytes());
        if (!items.empty()) std::memcpy(bytes_.data() + at, items.data(), items.size_bytes());
    }

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Reads what an ImageWriter wrote, in the same order. The image must start on
// an image_alignment boundary. A read past the end or a misaligned image sets
// the failed flag and yields empty values from then on.
class ImageReader {
public:
    explicit ImageReader(std::span<const std::byte> image) : image_(image) {
        if (reinterpret_cast<std::uintptr_t>(image.data()) % image_alignment != 0) failed_ = true;
    }

    template <typename T>
    T get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (failed_ || image_.size() - at_ < sizeof(T)) {
            failed_ = true;
            return value;
        }
        std::memcpy(&value, image_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }

    template <typename T>
    std::span<const T> get_array() {
        const auto count = get<std::uint64_t>();
        const std::size_t start = (at_ + image_alignment - 1) / image_alignment * image_alignment;
        if (failed_ || start > image_.size() || count > (image_.size() - start) / sizeof(T)) {
            failed_ = true;
            return {};
        }
        at_ = start + count * sizeof(T);
        return {reinterpret_cast<const T*>(image_.data() + start), static_cast<std::size_t>(count)};
    }

    bool failed() const { return failed_; }
    bool at_end() const { return at_ == image_.size(); }

private:
    std::span<const std::byte> image_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace tolva::engine
