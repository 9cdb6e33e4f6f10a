/*
 * Turns the parts of a built engine into one block of sectioned bytes, and builds an Engine that
 * reads such a block in place. On the way out the text table is made first, because the trie
 * section refers to positions inside it. On the way in the parameters are read and range-checked,
 * then the texts, the trie over them, the key tables and the English set are opened, and the first
 * failed check ends the work with a message. An existing block can also be rewritten with another
 * English set while its other sections are copied byte for byte.
 */
#include "engine/engine_data.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/key_table.h"
#include "engine/section_io.h"
#include "engine/trie.h"
#include "engine/trie_writer.h"
#include "engine/word_hash_set.h"

namespace tolva::engine {
namespace {

// Ten values of 8 bytes with no tags between them: engine_from_data must read them in this order
// and with these types. Sizes and the detector order are widened to 64 bits so that the layout
// does not depend on the build's size_t.
std::string write_parameters(const EngineParts& parts) {
    SectionWriter out;
    out.put(parts.beta);
    out.put(parts.pattern);
    out.put(static_cast<std::uint64_t>(parts.beam));
    out.put(parts.log_total);
    out.put(static_cast<std::uint64_t>(parts.max_word_len));
    const Detector& detector = *parts.detector;
    out.put(static_cast<std::int64_t>(detector.order));
    out.put(detector.backoff);
    out.put(detector.bias);
    out.put(detector.z.uni_total);
    out.put(detector.e.uni_total);
    return std::move(out.bytes());
}

// The length is passed explicitly, so zero bytes inside a section are kept.
std::string copy_of(std::span<const std::byte> section) {
    return {reinterpret_cast<const char*>(section.data()), section.size()};
}

// The text table and, for every word of the trie, its text's Trie::text_ref.
std::string write_texts(const RankedTrie& trie, const StringMap<std::int64_t>& totals,
                        std::vector<std::uint32_t>& text_refs) {
    KeyTableWriter writer;
    // Maps each text to the position at which it was handed to the writer. writer.size() is read
    // before the text is added, so it is the position the text is about to get.
    StringMap<std::uint32_t> added;
    added.reserve(totals.size() + 1024);
    // The trie's texts first, in the order the trie stores its words, so that
    // the texts of a node's words, which a search reads one after another,
    // are neighbours in the key bytes; then the texts of words the trie cut.
    const std::span<const RankedWord> words = trie.all_words();
    // For each word of all_words(), the add position of its text. Words that share a text share
    // one position, and so one key in the table.
    std::vector<std::uint32_t> added_at(words.size());
    for (const NodeIndex node : breadth_first_nodes(trie)) {
        const std::span<const RankedWord> node_words = trie.words(node);
        // A node's words are a stretch of all_words(), so the pointer difference is the index of
        // the first: if it is 40, the word at k = 2 fills added_at[42].
        const auto first = static_cast<std::size_t>(node_words.data() - words.data());
        for (std::size_t k = 0; k < node_words.size(); ++k) {
            const std::string_view text = trie.text(node_words[k]);
            const auto [at, fresh] = added.emplace(text, static_cast<std::uint32_t>(writer.size()));
            if (fresh) {
                const auto total = totals.find(text);
                // A text without a total is stored without a value, which keeps it apart from a
                // text whose total is 0.
                writer.add(text, total == totals.end() ? std::nullopt : std::optional<std::int64_t>(total->second));
            }
            added_at[first + k] = at->second;
        }
    }
    // Texts the trie already brought in fail to emplace and are passed over, so no key is added
    // twice.
    for (const auto& entry : totals) {
        if (added.emplace(totals.key(entry), static_cast<std::uint32_t>(writer.size())).second) {
            writer.add(totals.key(entry), entry.second);
        }
    }
    std::vector<std::uint32_t> placed;
    // The table may hold its keys in another order than they were added; placed gives the final
    // index for each add position.
    std::string section = writer.write(&placed);
    // The finished section is opened again to learn where the bytes of each key begin, which the
    // references need. A failure here concerns bytes made just above, not outside input, so it is
    // thrown instead of returned.
    const OwnedData data = own_data(section);
    std::string error;
    const std::optional<KeyTable> table = KeyTable::open(data.bytes, data.keeper, error);
    if (!table) throw std::logic_error("engine data: " + error);
    text_refs.resize(words.size());
    for (std::size_t w = 0; w < words.size(); ++w) {
        // Two steps lead from a word to its key: with added_at[w] = 3 and placed[3] = 7, word w
        // refers to key 7 of the table.
        const std::uint32_t index = placed[added_at[w]];
        const auto size = static_cast<std::uint32_t>(table->key(index).size());
        text_refs[w] = Trie::text_ref(table->key_begin(index), size, index);
    }
    return section;
}

std::string write_key_set(const StringSet& set) {
    KeyTableWriter writer;
    for (const auto& entry : set) writer.add(set.key(entry));
    return writer.write();
}

// Sets error only when the section is absent. The message already has its "engine data: " prefix,
// so callers return it as it is and do not pass it through fail.
std::optional<std::span<const std::byte>> required(const DataView& view, SectionId id, const char* name,
                                                   std::string& error) {
    std::optional<std::span<const std::byte>> section = view.section(id);
    if (!section) error = std::string("engine data: no ") + name + " section";
    return section;
}

}  // namespace

std::string write_engine_data(const EngineParts& parts) {
    DataWriter out;
    std::vector<std::uint32_t> text_refs;
    // Must run before write_trie, which needs the text_refs filled here. These references hold
    // only for this very table, so the two sections belong together.
    std::string texts = write_texts(*parts.trie, *parts.word_totals, text_refs);
    out.add(SectionId::parameters, write_parameters(parts));
    out.add(SectionId::trie, write_trie(*parts.trie, text_refs));
    out.add(SectionId::texts, std::move(texts));
    out.add(SectionId::syllable_keys, write_key_set(*parts.syllable_keys));
    out.add(SectionId::patterns, write_pattern_table(*parts.patterns));
    // Written even though it is empty: engine_from_data requires the section, and
    // with_english_data replaces one it finds but adds none.
    out.add(SectionId::english, write_word_hash_set({}));
    const Detector& detector = *parts.detector;
    // The detector's tables already lie in section form, so their bytes are copied and not built
    // again.
    out.add(SectionId::detector_z_grams, copy_of(detector.z.grams.section()));
    out.add(SectionId::detector_z_contexts, copy_of(detector.z.contexts.section()));
    out.add(SectionId::detector_e_grams, copy_of(detector.e.grams.section()));
    out.add(SectionId::detector_e_contexts, copy_of(detector.e.contexts.section()));
    return out.finish(parts.digests);
}

std::string with_english_data(std::span<const std::byte> data, std::vector<std::uint64_t> english_hashes,
                              std::uint64_t english_digest) {
    // The data is an engine's own, checked when the engine was made.
    auto opened = DataView::open(data, DataChecks{false});
    // Throws std::bad_variant_access if the data does not open, as this function has no error
    // result.
    const DataView& view = std::get<DataView>(opened);
    // Written once, before the walk: the hashes are moved into it.
    const std::string english = write_word_hash_set(std::move(english_hashes));
    DataWriter out;
    for (const DataView::Section& section : view.sections()) {
        if (section.id == SectionId::english) {
            out.add(section.id, english);
        } else {
            out.add(section.id, copy_of(section.bytes));
        }
    }
    // The digests of the other sources still hold, since their sections were copied unchanged.
    SourceDigests digests = view.digests();
    digests.english = english_digest;
    return out.finish(digests);
}

EngineOrError engine_from_data(std::span<const std::byte> data, const DataChecks& checks, DataKeeper keeper) {
    auto opened = DataView::open(data, checks);
    if (std::string* error = std::get_if<std::string>(&opened)) return std::move(*error);
    const DataView& view = std::get<DataView>(opened);

    std::string error;
    // Puts the prefix before the message an open call left in error, or before `what` when error
    // is empty. That is why calls after a failed open pass an empty text.
    const auto fail = [&error](const std::string& what) -> EngineOrError {
        return "engine data: " + (error.empty() ? what : error);
    };
    Engine engine;
    engine.data_ = data;
    engine.digests_ = view.digests();
    engine.keeper_ = keeper;

    const auto parameters = required(view, SectionId::parameters, "parameters", error);
    if (!parameters) return error;
    SectionReader in(*parameters);
    engine.beta = in.get<double>();
    engine.pattern = in.get<double>();
    engine.beam = in.get<std::uint64_t>();
    engine.log_total = in.get<double>();
    engine.max_word_len = in.get<std::uint64_t>();
    // Kept in 64 bits until its range is checked. Narrowed at once, 4294967297 would become 1 and
    // pass as a valid order.
    const auto order = in.get<std::int64_t>();
    Detector& detector = engine.detector;
    detector.backoff = in.get<double>();
    detector.bias = in.get<double>();
    detector.z.uni_total = in.get<std::int64_t>();
    detector.e.uni_total = in.get<std::int64_t>();
    if (!in.at_end()) return fail("the parameters do not fill their section");
    // This test has to stand beside the range tests below: a comparison with NaN is false, so a
    // NaN weight would not count as too large.
    if (!std::isfinite(engine.beta) || !std::isfinite(engine.pattern) || !std::isfinite(engine.log_total) ||
        !std::isfinite(detector.backoff) || !std::isfinite(detector.bias)) {
        return fail("a parameter is not a finite number");
    }
    // The ranges the lexicon reader holds PARAM values to.
    if (engine.beam > max_beam || std::abs(engine.beta) > max_weight || std::abs(engine.pattern) > max_weight) {
        return fail("a lexicon parameter out of range");
    }
    // Lengths 1 to 8 are accepted; 0 and 9 are both refused.
    if (engine.max_word_len < 1 || engine.max_word_len > 8) return fail("max_word_len out of range");
    if (order < 0 || order > Detector::max_order) return fail("detector order out of range");
    detector.order = static_cast<std::int32_t>(order);

    const auto texts_section = required(view, SectionId::texts, "texts", error);
    if (!texts_section) return error;
    const std::optional<KeyTable> texts = KeyTable::open(*texts_section, keeper, error);
    if (!texts) return fail("");
    // Gets its own KeyTable object and not a moved one, because Trie::open below still needs
    // texts.
    engine.word_totals = WordTotals(*texts);

    const auto trie_section = required(view, SectionId::trie, "trie", error);
    if (!trie_section) return error;
    std::optional<Trie> trie = Trie::open(*trie_section, *texts, keeper, error);
    if (!trie) return fail("");
    engine.nodes = std::move(*trie);

    // Adds the table's name to the message, since six tables go through here and the message of
    // KeyTable::open alone would not tell which one failed.
    const auto key_table = [&](SectionId id, const char* name) -> std::optional<KeyTable> {
        const auto section = required(view, id, name, error);
        if (!section) return std::nullopt;
        std::optional<KeyTable> table = KeyTable::open(*section, keeper, error);
        if (!table) error = std::string("engine data: ") + name + ": " + error;
        return table;
    };
    std::optional<KeyTable> syllable_keys = key_table(SectionId::syllable_keys, "syllable keys");
    std::optional<KeyTable> patterns = key_table(SectionId::patterns, "patterns");
    std::optional<KeyTable> z_grams = key_table(SectionId::detector_z_grams, "detector z grams");
    std::optional<KeyTable> z_contexts = key_table(SectionId::detector_z_contexts, "detector z contexts");
    std::optional<KeyTable> e_grams = key_table(SectionId::detector_e_grams, "detector e grams");
    std::optional<KeyTable> e_contexts = key_table(SectionId::detector_e_contexts, "detector e contexts");
    // All six are tried before this single check, and none is moved into the engine unless all of
    // them opened.
    if (!syllable_keys || !patterns || !z_grams || !z_contexts || !e_grams || !e_contexts) return error;
    engine.syllable_keys = std::move(*syllable_keys);
    engine.patterns = PatternTable(std::move(*patterns));
    detector.z.grams = std::move(*z_grams);
    detector.z.contexts = std::move(*z_contexts);
    detector.e.grams = std::move(*e_grams);
    detector.e.contexts = std::move(*e_contexts);

    const auto english_section = required(view, SectionId::english, "English", error);
    if (!english_section) return error;
    std::optional<WordHashSet> english = WordHashSet::open(*english_section, keeper, error);
    if (!english) return fail("");
    engine.english = std::move(*english);
    return engine;
}

// The engine is built over the copy, not over `bytes`, and receives the copy's keeper. The caller
// may therefore release `bytes` once this returns.
EngineOrError engine_from_data_copy(std::span<const std::byte> bytes, const DataChecks& checks) {
    OwnedData data = own_data(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return engine_from_data(data.bytes, checks, data.keeper);
}

}  // namespace tolva::engine
