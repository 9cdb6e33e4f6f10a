#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The engine data format: one block of bytes that a process reads in place.
//
//   header, 128 bytes, little-endian fields:
//     0  magic "TOLVADAT"          8  format version (u32)
//    12  byte-order tag 0x01020304 (u32, as the writer's machine stores it)
//    16  header size (u32)        20  section count (u32)
//    24  size of the whole block (u64)
//    32  checksum of everything after the header (XXH3, u64)
//    40  digests of the source texts: lexicon, detector, English list (XXH3, u64 each)
//    64  reserved, zero
//   section table: per section its id (u32), zero (u32), offset (u64), size (u64)
//   sections, each at a 64-byte aligned offset, laid out as their readers say.
namespace tolva::engine {

enum class SectionId : std::uint32_t {
    parameters = 1,
    trie = 2,
    texts = 3,  // word texts and word totals
    syllable_keys = 4,
    patterns = 5,
    english = 6,
    detector_z_grams = 7,
    detector_z_contexts = 8,
    detector_e_grams = 9,
    detector_e_contexts = 10,
};

// XXH3 of each source text the data was built from.
struct SourceDigests {
    std::uint64_t lexicon = 0;
    std::uint64_t detector = 0;
    std::uint64_t english = 0;
    bool operator==(const SourceDigests&) const = default;
};
std::uint64_t source_digest(std::string_view text);

// Keeps the bytes a view reads alive; empty when they outlive every view anyway
// (the data linked into the program).
using DataKeeper = std::shared_ptr<const void>;

// Bytes of a new block, on the heap, suitably aligned for its readers.
struct OwnedData {
    DataKeeper keeper;
    std::span<const std::byte> bytes;
};
OwnedData own_data(std::string_view bytes);

class DataWriter {
public:
    void add(SectionId id, std::string bytes);
    std::string finish(const SourceDigests& digests) const;

private:
    struct Section {
        SectionId id;
        std::string bytes;
    };
    std::vector<Section> sections_;
};

// What a reader checks before it trusts a block.
struct DataChecks {
    // The payload checksum: every byte of the block is read. The data the build
    // links into the program skips it; data from a file does not.
    bool checksum = true;
};

// The header and section table of a block, checked: magic, version, byte
// order, sizes, every section inside the block and no id twice.
class DataView {
public:
    static std::variant<DataView, std::string> open(std::span<const std::byte> bytes, const DataChecks& checks);

    std::span<const std::byte> bytes() const { return bytes_; }
    const SourceDigests& digests() const { return digests_; }
    // The section's bytes; nothing when the block has none of that id.
    std::optional<std::span<const std::byte>> section(SectionId id) const;
    // Every section in block order.
    struct Section {
        SectionId id;
        std::span<const std::byte> bytes;
    };
    std::span<const Section> sections() const { return sections_; }

private:
    std::span<const std::byte> bytes_;
    SourceDigests digests_;
    std::vector<Section> sections_;
};

}  // namespace tolva::engine
