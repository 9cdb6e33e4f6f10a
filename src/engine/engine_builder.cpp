#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

#include "engine/bulk_allocator.h"
#include "engine/engine.h"
#include "engine/engine_data.h"
#include "engine/parallel.h"
#include "engine/trie_builder.h"
#include "engine/unicode.h"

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

// The tables that need the lexicon's entries but not the trie.
struct EntryTables {
    StringSet syllable_keys;
    StringMap<std::int64_t> word_totals;
    std::size_t longest = 1;
};

class EntryTableBuilder {
public:
    EntryTableBuilder(std::size_t expected_words, std::size_t key_bytes) : totals_(tables_.word_totals) {
        tables_.word_totals.reserve(expected_words, key_bytes);
    }

    void add(const RawEntryView& entry) {
        const WordFacts facts = word_facts(entry.word);
        if (facts.chars == 1) tables_.syllable_keys.insert(entry.keys);
        if (!facts.is_symbol) {
            tables_.longest = std::max<std::size_t>(tables_.longest, facts.chars);
            totals_.add(entry.word, entry.freq);
        }
    }

    EntryTables finish() {
        totals_.finish();
        return std::move(tables_);
    }

private:
    EntryTables tables_;
    WordTotaller totals_;
};

// Where the entry lines begin: just after the first line that is exactly
// ENTRIES, or npos when there is none.
std::size_t entry_lines_start(std::string_view text) {
    std::size_t found = std::string_view::npos;
    for_each_line(text, [&](std::string_view line) {
        if (line != "ENTRIES") return true;
        const std::size_t newline = text.find('\n', static_cast<std::size_t>(line.data() - text.data()));
        found = newline == std::string_view::npos ? text.size() : newline + 1;
        return false;
    });
    return found;
}

// A line start about half way through the entry lines, or the end of the text.
std::size_t middle_line_start(std::string_view text, std::size_t entries_start) {
    if (entries_start == std::string_view::npos) return text.size();
    const std::size_t newline = text.find('\n', entries_start + (text.size() - entries_start) / 2);
    return newline == std::string_view::npos ? text.size() : newline + 1;
}

// Builds the engine. This thread reads the first half of the entry lines and
// builds the trie; a second thread reads the other half for it, then the
// detector and the tables that need no trie.
EngineOrError build(std::string_view lexicon_text, std::string_view detector_json) {
    LexiconReader reader;
    // An entry line takes at least 8 bytes in practice: a size for the tables
    // that is reserved once. Room that is never used is never touched either.
    const std::size_t max_entries = lexicon_text.size() / 8 + 1;
    TrieBuilder builder(max_entries);
    std::size_t entry_count = 0;
    EntryTables tables;
    std::variant<Detector, std::string> detector = std::string();

    // The split falls between two entry lines, so each half reads the lines
    // a single pass would.
    const std::size_t split = middle_line_start(lexicon_text, entry_lines_start(lexicon_text));
    const std::string_view first_part = lexicon_text.substr(0, split);
    const std::string_view second_part = lexicon_text.substr(split);
    std::vector<RawEntryView, BulkAllocator<RawEntryView>> second_entries;
    std::string second_error;  // written before second_read is set
    std::atomic<bool> second_read{false};
    const auto second_done = [&] {
        second_read.store(true, std::memory_order_release);
        second_read.notify_one();
    };

    run_in_parallel(
        [&] {
            const auto add = [&](const RawEntryView& entry) {
                ++entry_count;
                builder.add_word(builder.add_path(entry.keys), entry.word, entry.freq, entry.boost);
            };
            for_each_line(first_part, [&](std::string_view line) {
                if (const std::optional<RawEntryView> entry = reader.read_line(line)) add(*entry);
            });
            second_read.wait(false, std::memory_order_acquire);
            for (const RawEntryView& entry : second_entries) add(entry);
        },
        [&] {
            try {
                LexiconReader second_reader;
                second_reader.read_line("ENTRIES");  // the part starts among the entry lines
                second_entries.reserve(second_part.size() / 8 + 1);
                for_each_line(second_part, [&](std::string_view line) {
                    if (const std::optional<RawEntryView> entry = second_reader.read_line(line)) {
                        second_entries.push_back(*entry);
                    }
                });
                second_error = std::move(second_reader.header.error);
            } catch (...) {
                second_done();
                throw;
            }
            second_done();
            detector = Detector::parse(detector_json);
            // Words repeat over their readings: a third of the bound is room enough
            // for the shipped text, and the table grows if a text needs more.
            EntryTableBuilder table_builder(max_entries / 3, lexicon_text.size() / 2);
            // The first part is read again here rather than handed over from the
            // builder thread: that thread is the busier one, and handing over
            // measured no faster.
            LexiconReader first_reader;
            for_each_line(first_part, [&](std::string_view line) {
                if (const std::optional<RawEntryView> entry = first_reader.read_line(line)) table_builder.add(*entry);
            });
            for (const RawEntryView& entry : second_entries) table_builder.add(entry);
            tables = table_builder.finish();
        });
    LexiconHeader& header = reader.header;
    if (!header.error.empty()) return std::move(header.error);
    if (!second_error.empty()) return second_error;
    if (header.total < 1 || entry_count == 0) return std::string(missing_entries);

    EngineParts parts;
    parts.log_total = std::log(static_cast<double>(header.total));
    parts.beta = header.beta;
    const RankedTrie trie = builder.finish(parts.log_total, parts.beta);
    parts.trie = &trie;
    parts.syllable_keys = &tables.syllable_keys;
    parts.word_totals = &tables.word_totals;
    parts.max_word_len = std::min(tables.longest, longest_window);

    if (auto* error = std::get_if<std::string>(&detector)) return std::move(*error);
    parts.detector = &std::get<Detector>(detector);

    parts.patterns = &header.patterns;
    parts.pattern = header.pattern;
    parts.beam = header.beam;
    parts.digests = SourceDigests{source_digest(lexicon_text), source_digest(detector_json), source_digest({})};
    // The engine reads what it would read from the data the build links in.
    const OwnedData data = own_data(write_engine_data(parts));
    return engine_from_data(data.bytes, DataChecks{false}, data.keeper);
}

}  // namespace

EngineOrError Engine::from_sources(std::string_view lexicon, std::string_view detector_json) {
    try {
        return build(lexicon, detector_json);
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

const Engine* engine_of(const EngineOrError& result) { return std::get_if<Engine>(&result); }

const std::string* error_of(const EngineOrError& result) { return std::get_if<std::string>(&result); }

}  // namespace tolva::engine
