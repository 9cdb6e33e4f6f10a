/*
 * Writes an engine as one flat image and rebuilds an engine whose tables are views into that
 * image. A header of magic, version, record sizes and a hash value decides whether this build can
 * read the image at all. After it come bare values and arrays without names, so the writing and
 * reading functions must go through them in exactly the same order. Read errors are gathered in
 * the reader's failed flag and in `ok`, and are judged once at the end, before the engine is
 * handed out.
 */
#include "engine/engine_image.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/image_io.h"

namespace tolva::engine {
namespace {

constexpr std::array<char, 8> magic{'T', 'O', 'L', 'V', 'A', 'E', 'N', 'G'};
// RecordSizes cannot notice values that change places while keeping their sizes; only a new number
// here makes older images be refused.
constexpr std::uint32_t format_version = 1;

// Tables find their slots by std::hash, which the standard library may change:
// an image is only read by a build whose hash agrees with the writer's.
std::uint64_t hash_probe() { return std::hash<std::string_view>{}("tolva engine image"); }

// The sizes of the records the image holds as they are, so that an image of
// another data layout is refused.
struct RecordSizes {
    // Eight 32-bit fields leave no padding, so the struct can be written and read back as plain
    // bytes.
    std::uint32_t node = sizeof(Trie::NodeRecord);
    std::uint32_t shape = sizeof(WordShape);
    std::uint32_t word = sizeof(Word);
    std::uint32_t key_ref = sizeof(StringKeyRef);
    std::uint32_t map_entry = sizeof(StringTableEntry<std::int64_t>);
    std::uint32_t slot = sizeof(StringTableSlot);
    std::uint32_t layout = sizeof(Trie::Layout);
    std::uint32_t pointer = sizeof(void*);

    bool operator==(const RecordSizes&) const = default;
};

template <typename Entry>
void put_table(ImageWriter& out, const FlatStringTable<Entry>& table) {
    const auto arrays = table.arrays();
    out.put_array(arrays.entries);
    out.put_array(arrays.slots);
    out.put_array(std::span<const char>(arrays.chars.data(), arrays.chars.size()));
}

// Only ever clears `ok`, so one flag can serve a row of tables. The table is returned even when it
// is malformed, and the caller must drop it before any lookup.
template <typename Entry>
FlatStringTable<Entry> get_table(ImageReader& in, bool& ok) {
    typename FlatStringTable<Entry>::Arrays arrays;
    arrays.entries = in.get_array<Entry>();
    arrays.slots = in.get_array<StringTableSlot>();
    const std::span<const char> chars = in.get_array<char>();
    arrays.chars = std::string_view(chars.data(), chars.size());
    // Lookups stop at a free slot: a table with entries needs a power-of-two
    // slot count with room to spare.
    const std::size_t slots = arrays.slots.size();
    // With 12 entries, 16 slots pass, 12 fail as no power of two, and 8 fail as too few; 16
    // entries in 16 slots fail because no slot is free. Zero slots are right only for an empty
    // table. A failed read gives empty arrays and passes here, so in.failed() has to be checked as
    // well.
    if (slots == 0 ? !arrays.entries.empty() : !std::has_single_bit(slots) || slots <= arrays.entries.size()) {
        ok = false;
    }
    return FlatStringTable<Entry>::borrowing(arrays);
}

// get_grams reads the same three parts in this order: the total, the grams, the contexts.
void put_grams(ImageWriter& out, const GramTable& table) {
    out.put(table.uni_total);
    put_table(out, table.grams);
    put_table(out, table.contexts);
}

GramTable get_grams(ImageReader& in, bool& ok) {
    GramTable table;
    table.uni_total = in.get<std::int64_t>();
    table.grams = get_table<StringTableEntry<std::int64_t>>(in, ok);
    table.contexts = get_table<StringTableEntry<std::int64_t>>(in, ok);
    return table;
}

}  // namespace

std::string write_engine_image(const Engine& engine) {
    ImageWriter out;
    out.put(magic);
    out.put(format_version);
    out.put(RecordSizes{});
    out.put(hash_probe());

    out.put(engine.beta);
    out.put(engine.pattern);
    out.put(static_cast<std::uint64_t>(engine.beam));
    out.put(engine.log_total);
    out.put(static_cast<std::uint64_t>(engine.max_word_len));

    out.put(engine.nodes.layout());
    // put_array pads to a 64-byte boundary first, so the trie's storage is aligned in the image
    // whatever was written before it.
    out.put_array(engine.nodes.storage());
    put_table(out, engine.syllable_keys);
    put_table(out, engine.patterns.weights());
    put_table(out, engine.english);
    put_table(out, engine.word_totals);

    const Detector& detector = engine.detector;
    out.put(detector.order);
    out.put(detector.backoff);
    out.put(detector.bias);
    put_grams(out, detector.z);
    put_grams(out, detector.e);
    return out.bytes();
}

std::optional<Engine> engine_from_image(std::span<const std::byte> image) {
    ImageReader in(image);
    // The reads run from left to right, each one moving the reader on, so their order is that of
    // the header. An empty or misaligned image yields zeroed values, which do not match the magic.
    if (in.get<std::array<char, 8>>() != magic || in.get<std::uint32_t>() != format_version ||
        !(in.get<RecordSizes>() == RecordSizes{}) || in.get<std::uint64_t>() != hash_probe()) {
        return std::nullopt;
    }

    Engine engine;
    engine.beta = in.get<double>();
    engine.pattern = in.get<double>();
    engine.beam = in.get<std::uint64_t>();
    engine.log_total = in.get<double>();
    engine.max_word_len = in.get<std::uint64_t>();

    const auto layout = in.get<Trie::Layout>();
    const std::span<const std::byte> storage = in.get_array<std::byte>();
    std::optional<Trie> nodes = Trie::borrowing(layout, storage);
    if (!nodes) return std::nullopt;
    engine.nodes = std::move(*nodes);

    // Starts true and is handed to each table read below; the result counts only together with
    // in.failed().
    bool ok = true;
    engine.syllable_keys = get_table<StringKeyRef>(in, ok);
    engine.patterns = PatternTable(get_table<StringTableEntry<std::int64_t>>(in, ok));
    engine.english = get_table<StringKeyRef>(in, ok);
    engine.word_totals = get_table<StringTableEntry<std::int64_t>>(in, ok);

    Detector& detector = engine.detector;
    detector.order = in.get<std::int32_t>();
    detector.backoff = in.get<double>();
    detector.bias = in.get<double>();
    detector.z = get_grams(in, ok);
    detector.e = get_grams(in, ok);

    // Bytes left over are refused like missing ones, since both mean that writer and reader
    // disagree about the contents.
    if (!ok || in.failed() || !in.at_end() || detector.order > Detector::max_order) return std::nullopt;
    return engine;
}

}  // namespace tolva::engine
