#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "engine/engine.h"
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

EngineOrError build(std::string_view lexicon_text, std::string_view detector_json) {
    Engine engine;
    LexiconReader reader;
    // An entry line takes at least 8 bytes: an upper bound that sizes the
    // tables once. Reserved room that is never used is never touched either.
    const std::size_t max_entries = lexicon_text.size() / 8 + 1;
    TrieBuilder builder(max_entries);
    engine.word_totals.reserve(max_entries / 4, lexicon_text.size() / 2);
    WordTotaller totals(engine.word_totals);
    std::size_t entry_count = 0;
    std::size_t longest = 1;
    for_each_line(lexicon_text, [&](std::string_view line) {
        const std::optional<RawEntryView> entry = reader.read_line(line);
        if (!entry) return;
        ++entry_count;
        const NodeIndex node = builder.add_path(entry->keys);
        const WordFacts facts = builder.add_word(node, entry->word, entry->freq, entry->boost);
        if (facts.chars == 1) engine.syllable_keys.insert(entry->keys);
        if (!facts.is_symbol) {
            longest = std::max<std::size_t>(longest, facts.chars);
            totals.add(entry->word, entry->freq);
        }
    });
    totals.finish();
    LexiconHeader& header = reader.header;
    if (header.total < 1 || entry_count == 0) return std::string(missing_entries);

    engine.nodes = builder.finish(std::log(static_cast<double>(header.total)), header.beta);
    engine.max_word_len = std::min(longest, longest_window);

    auto detector = Detector::parse(detector_json);
    if (auto* error = std::get_if<std::string>(&detector)) return std::move(*error);
    engine.detector = std::move(std::get<Detector>(detector));

    engine.patterns = std::move(header.patterns);
    engine.log_total = std::log(static_cast<double>(header.total));
    engine.beta = header.beta;
    engine.pattern = header.pattern;
    engine.beam = header.beam;
    return engine;
}

}  // namespace

EngineOrError Engine::from_sources(std::string_view lexicon, std::string_view detector_json) {
    try {
        return build(lexicon, detector_json);
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

EngineOrError Engine::from_embedded() {
    EngineOrError result = from_sources(resources::embedded_lexicon(), resources::embedded_detector());
    if (auto* engine = std::get_if<Engine>(&result)) {
        try {
            result = with_english(std::move(*engine), resources::embedded_english());
        } catch (const std::exception& error) {
            result = std::string(error.what());
        }
    }
    // Construction read the texts once; the engine holds copies of what it needs.
    resources::release_embedded_texts();
    return result;
}

const Engine* engine_of(const EngineOrError& result) { return std::get_if<Engine>(&result); }

const std::string* error_of(const EngineOrError& result) { return std::get_if<std::string>(&result); }

}  // namespace tolva::engine
