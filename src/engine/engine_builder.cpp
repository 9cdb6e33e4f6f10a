#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "engine/engine.h"
#include "engine/english_words.h"
#include "engine/parallel.h"
#include "engine/trie_builder.h"
#include "engine/unicode.h"
#include "resources/embedded_resources.h"

namespace tolva::engine {
namespace {

constexpr std::string_view missing_entries = "lexicon.txt is missing its entries";
constexpr std::size_t longest_window = 8;

void add_saturating(std::int64_t& total, std::int64_t freq) {
    // A hostile lexicon could overflow the sum; saturate instead.
    if (__builtin_add_overflow(total, freq, &total)) total = std::numeric_limits<std::int64_t>::max();
}

// Sums freq per word. The lexicon lists a word's rows one after another, so
// a row of the same word as the row before needs no lookup; other rows are
// added a few rows after their slot was requested, so that the table's
// memory accesses overlap.
class WordTotaller {
public:
    explicit WordTotaller(StringMap<std::int64_t>& totals) : totals_(totals) {}

    void add(std::string_view word, std::int64_t freq) {
        if (count_ > 0) {
            Row& last = rows_[(count_ - 1) % lag];
            if (last.word == word) {
                add_saturating(last.freq, freq);
                return;
            }
        }
        Row& row = rows_[count_++ % lag];
        if (count_ > lag) apply(row);
        row = Row{word, freq, totals_.prefetch(word)};
    }

    // Adds the rows still waiting.
    void finish() {
        for (std::size_t k = count_ > lag ? count_ - lag : 0; k < count_; ++k) apply(rows_[k % lag]);
        count_ = 0;
    }

private:
    static constexpr std::size_t lag = 8;
    struct Row {
        std::string_view word;
        std::int64_t freq = 0;
        std::size_t hash = 0;
    };

    void apply(const Row& row) {
        const auto [at, added] = totals_.emplace_hashed(row.word, row.hash, row.freq);
        if (!added) add_saturating(at->second, row.freq);
    }

    StringMap<std::int64_t>& totals_;
    std::array<Row, lag> rows_{};
    std::size_t count_ = 0;
};

// The tables that need the lexicon's entries but not the trie, read from a
// second pass over the text of their own.
struct EntryTables {
    StringSet syllable_keys;
    StringMap<std::int64_t> word_totals;
    std::size_t longest = 1;
};

EntryTables read_entry_tables(std::string_view lexicon_text, std::size_t max_entries) {
    EntryTables tables;
    tables.word_totals.reserve(max_entries / 4, lexicon_text.size() / 2);
    WordTotaller totals(tables.word_totals);
    LexiconReader reader;
    for_each_line(lexicon_text, [&](std::string_view line) {
        const std::optional<RawEntryView> entry = reader.read_line(line);
        if (!entry) return;
        const WordFacts facts = word_facts(entry->word);
        if (facts.chars == 1) tables.syllable_keys.insert(entry->keys);
        if (!facts.is_symbol) {
            tables.longest = std::max<std::size_t>(tables.longest, facts.chars);
            totals.add(entry->word, entry->freq);
        }
    });
    totals.finish();
    return tables;
}

// Builds the engine; with `english`, also its English word set. The trie is
// built on this thread while a second one reads the other tables.
EngineOrError build(std::string_view lexicon_text, std::string_view detector_json,
                    const std::string_view* english) {
    Engine engine;
    LexiconReader reader;
    // An entry line takes at least 8 bytes: an upper bound that sizes the
    // tables once. Reserved room that is never used is never touched either.
    const std::size_t max_entries = lexicon_text.size() / 8 + 1;
    TrieBuilder builder(max_entries);
    std::size_t entry_count = 0;
    EntryTables tables;
    std::variant<Detector, std::string> detector = std::string();
    run_in_parallel(
        [&] {
            for_each_line(lexicon_text, [&](std::string_view line) {
                const std::optional<RawEntryView> entry = reader.read_line(line);
                if (!entry) return;
                ++entry_count;
                builder.add_word(builder.add_path(entry->keys), entry->word, entry->freq, entry->boost);
            });
        },
        [&] {
            detector = Detector::parse(detector_json);
            if (english != nullptr) engine.english = english_word_set(*english);
            tables = read_entry_tables(lexicon_text, max_entries);
        });
    LexiconHeader& header = reader.header;
    if (header.total < 1 || entry_count == 0) return std::string(missing_entries);

    engine.log_total = std::log(static_cast<double>(header.total));
    engine.beta = header.beta;
    engine.nodes = builder.finish(engine.log_total, engine.beta);
    engine.syllable_keys = std::move(tables.syllable_keys);
    engine.word_totals = std::move(tables.word_totals);
    engine.max_word_len = std::min(tables.longest, longest_window);

    if (auto* error = std::get_if<std::string>(&detector)) return std::move(*error);
    engine.detector = std::move(std::get<Detector>(detector));

    engine.patterns = std::move(header.patterns);
    engine.pattern = header.pattern;
    engine.beam = header.beam;
    return engine;
}

}  // namespace

EngineOrError Engine::from_sources(std::string_view lexicon, std::string_view detector_json) {
    try {
        return build(lexicon, detector_json, nullptr);
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

EngineOrError Engine::from_embedded() {
    // The same engine as from_sources followed by with_english, with the
    // English set read alongside the lexicon.
    const std::string_view english = resources::embedded_english();
    EngineOrError result = std::string();
    try {
        result = build(resources::embedded_lexicon(), resources::embedded_detector(), &english);
    } catch (const std::exception& error) {
        result = std::string(error.what());
    }
    // Construction read the texts once; the engine holds copies of what it needs.
    resources::release_embedded_texts();
    return result;
}

const Engine* engine_of(const EngineOrError& result) { return std::get_if<Engine>(&result); }

const std::string* error_of(const EngineOrError& result) { return std::get_if<std::string>(&result); }

}  // namespace tolva::engine
