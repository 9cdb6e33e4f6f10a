/*
 * Writes and reads the container of the engine data: a 128-byte header, a table of sections, then
 * the sections, each starting at a multiple of 64 bytes. DataWriter collects sections in memory
 * and lays them out in finish, in the order they were added. DataView::open checks the same layout
 * and then hands out spans into the caller's bytes without copying, so those bytes must outlive
 * the view.
 */
#include "engine/data_format.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/data_hash.h"
#include "engine/section_io.h"

namespace tolva::engine {
namespace {

constexpr std::array<char, 8> magic{'T', 'O', 'L', 'V', 'A', 'D', 'A', 'T'};
constexpr std::uint32_t format_version = 3;
constexpr std::uint32_t byte_order_tag = 0x01020304;
// The tag as it reads when its four bytes are in the opposite order.
constexpr std::uint32_t byte_order_swapped = 0x04030201;
constexpr std::size_t header_size = 128;
constexpr std::size_t section_entry_size = 24;
constexpr std::size_t section_placement = 64;
// More sections than any version of the format has: a bound for the table.
constexpr std::uint32_t max_sections = 64;

// Copied to and from the data as raw bytes, so the order and width of the fields are the format
// itself. The assertion below catches a change of size, but not two fields of equal size trading
// places.
struct Header {
    std::array<char, 8> magic{};
    std::uint32_t version = 0;
    std::uint32_t byte_order = 0;
    std::uint32_t header_size = 0;
    std::uint32_t section_count = 0;
    std::uint64_t total_size = 0;
    std::uint64_t checksum = 0;
    SourceDigests digests;
    std::array<std::byte, 64> reserved{};
};
static_assert(sizeof(Header) == header_size);

struct SectionEntry {
    std::uint32_t id = 0;
    // Takes the place of padding before the 8-byte offset, so that every byte written has a set
    // value.
    std::uint32_t zero = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};
static_assert(sizeof(SectionEntry) == section_entry_size);

// Rounds up to the next multiple of 64: 128 stays 128, 129 becomes 192.
std::size_t placed(std::size_t offset) {
    return (offset + section_placement - 1) / section_placement * section_placement;
}

}  // namespace

std::uint64_t source_digest(std::string_view text) { return data_hash(text); }

// The extra word covers a partial last one and gives even an empty text a real block: 13 bytes
// take 2 words, 16 take 3. The span keeps the exact byte count.
OwnedData own_data(std::string_view bytes) {
    // Whole 8-byte words: the new[] of std::uint64_t is aligned for every reader.
    auto block = std::shared_ptr<std::uint64_t[]>(new std::uint64_t[bytes.size() / 8 + 1]);
    if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    const auto* first = reinterpret_cast<const std::byte*>(block.get());
    return OwnedData{std::move(block), std::span<const std::byte>(first, bytes.size())};
}

void DataWriter::add(SectionId id, std::string bytes) { sections_.push_back(Section{id, std::move(bytes)}); }

std::string DataWriter::finish(const SourceDigests& digests) const {
    std::vector<SectionEntry> entries;
    // With three sections the table ends at 128 + 3 * 24 = 200, so the first section starts at
    // 256.
    std::size_t at = placed(header_size + sections_.size() * section_entry_size);
    for (const Section& section : sections_) {
        entries.push_back(SectionEntry{static_cast<std::uint32_t>(section.id), 0, at, section.bytes.size()});
        at = placed(at + section.bytes.size());
    }
    // Gaps between sections stay zero, so equal sections and digests give equal bytes. The total
    // includes the padding after the last section.
    std::string out(at, '\0');
    std::memcpy(out.data() + header_size, entries.data(), entries.size() * section_entry_size);
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        if (!sections_[k].bytes.empty()) {
            std::memcpy(out.data() + entries[k].offset, sections_[k].bytes.data(), sections_[k].bytes.size());
        }
    }
    Header header;
    header.magic = magic;
    header.version = format_version;
    header.byte_order = byte_order_tag;
    header.header_size = header_size;
    header.section_count = static_cast<std::uint32_t>(sections_.size());
    header.total_size = out.size();
    // Covers the table, the sections and the padding, so it must come after all of them are copied
    // in. The header is left out because it holds the checksum.
    header.checksum = data_hash(std::string_view(out).substr(header_size));
    header.digests = digests;
    std::memcpy(out.data(), &header, header_size);
    return out;
}

std::variant<DataView, std::string> DataView::open(std::span<const std::byte> bytes, const DataChecks& checks) {
    if (bytes.size() < header_size) return std::string("engine data: too short for a header");
    // Section offsets are multiples of 64, so an aligned start keeps every section aligned for
    // reading in place.
    if (reinterpret_cast<std::uintptr_t>(bytes.data()) % section_alignment != 0) {
        return std::string("engine data: not on an 8-byte boundary in memory");
    }
    Header header;
    std::memcpy(&header, bytes.data(), header_size);
    if (header.magic != magic) return std::string("engine data: not Tolva engine data (wrong magic)");
    // Tested before the version, which would otherwise be misreported: a swapped 3 reads as
    // 50331648.
    if (header.byte_order == byte_order_swapped) {
        return std::string("engine data: written on a machine of the other byte order");
    }
    if (header.byte_order != byte_order_tag) return std::string("engine data: unknown byte-order tag");
    if (header.version != format_version) {
        return "engine data: format version " + std::to_string(header.version) + ", this program reads version " +
               std::to_string(format_version);
    }
    if (header.header_size != header_size) return std::string("engine data: unexpected header size");
    if (header.total_size != bytes.size()) {
        return "engine data: " + std::to_string(bytes.size()) + " bytes where the header says " +
               std::to_string(header.total_size) + " (cut short or extended)";
    }
    if (header.section_count > max_sections) return std::string("engine data: too many sections");
    // The limit of 64 sections keeps this at 1664 or less, so the sum cannot overflow.
    const std::size_t table_end = header_size + header.section_count * section_entry_size;
    if (table_end > bytes.size()) return std::string("engine data: section table cut short");
    if (checks.checksum) {
        const std::string_view payload(reinterpret_cast<const char*>(bytes.data()) + header_size,
                                       bytes.size() - header_size);
        if (data_hash(payload) != header.checksum) {
            return std::string("engine data: checksum mismatch (the data is damaged)");
        }
    }

    DataView view;
    view.bytes_ = bytes;
    view.digests_ = header.digests;
    for (std::uint32_t k = 0; k < header.section_count; ++k) {
        SectionEntry entry;
        std::memcpy(&entry, bytes.data() + header_size + k * section_entry_size, section_entry_size);
        const auto id = static_cast<SectionId>(entry.id);
        // The offset is compared with the total first, so that the subtraction cannot wrap; adding
        // offset and size instead could overflow. In 1000 bytes, a section at 960 with size 50 is
        // refused, as only 40 bytes remain.
        if (entry.offset < table_end || entry.offset % section_placement != 0 || entry.offset > bytes.size() ||
            entry.size > bytes.size() - entry.offset) {
            return "engine data: section " + std::to_string(entry.id) + " lies outside the data";
        }
        // Refused because section() returns the first match, which would hide the second one.
        if (view.section(id)) return "engine data: section " + std::to_string(entry.id) + " appears twice";
        view.sections_.push_back(Section{id, bytes.subspan(entry.offset, entry.size)});
    }
    return view;
}

// Nothing means the section is absent; one that is present but empty gives an empty span. Callers
// must test the optional, not the size.
std::optional<std::span<const std::byte>> DataView::section(SectionId id) const {
    const auto found = std::find_if(sections_.begin(), sections_.end(), [id](const Section& s) { return s.id == id; });
    if (found == sections_.end()) return std::nullopt;
    return found->bytes;
}

}  // namespace tolva::engine
