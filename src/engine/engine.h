#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/coverage.h"
#include "engine/data_format.h"
#include "engine/detector.h"
#include "engine/key_table.h"
#include "engine/lexicon.h"
#include "engine/trie.h"
#include "engine/typo.h"
#include "engine/word_hash_set.h"
#include "engine/word_totals.h"

namespace tolva::engine {

class Engine;
using EngineOrError = std::variant<Engine, std::string>;

// The immutable conversion engine: lexicon trie and tables, detector and
// English word set, all read in place from one block of engine data (see
// data_format.h and engine_data.h). Built once; safe to share between
// threads. Copies share the block.
class Engine {
public:
    Trie nodes;
    KeyTable syllable_keys;  // key strings of every one-character entry
    PatternTable patterns;
    Detector detector;
    WordHashSet english;     // empty until with_english
    WordTotals word_totals;  // summed freq of non-symbol words
    double beta = 1.7;
    double pattern = 1.05;
    std::size_t beam = 48;
    double log_total = 0.0;
    std::size_t max_word_len = 1;

    // Construction (engine_builder.cpp, english_words.cpp; from_embedded in
    // embedded/embedded_engine.cpp, which reads the engine data the build
    // links in).
    static EngineOrError from_embedded();
    static EngineOrError from_sources(std::string_view lexicon, std::string_view detector_json);
    static Engine with_english(Engine engine, std::string_view list);

    // The engine data the engine reads, and what keeps it alive.
    std::span<const std::byte> data() const { return data_; }
    const SourceDigests& digests() const { return digests_; }

    // Conversion search (search.cpp) and one-typo matching (typo_matching.cpp).
    std::string search(std::string_view text, bool allow_typos, bool allow_symbols) const;
    std::string convert(std::string_view text) const { return search(text, true, true); }
    std::vector<TypoHit> typo_hits(std::span<const char32_t> chars, std::size_t i) const;

    // Coverage analysis (coverage.cpp).
    Cover cover(std::span<const char32_t> chars) const;
    Analysis analyze(std::string_view text) const;
    bool should_hold(std::string_view text) const;

    // Replacement planning (replacement.cpp, protection.cpp).
    std::optional<std::string> replacement(std::string_view text) const;
    bool is_protected(std::u32string_view token) const;
    std::string render_segment(std::u32string_view chars) const;
    std::string render_body(std::string_view text, bool segment) const;

    // Output plausibility (plausibility.cpp).
    bool output_is_reasonable(std::string_view input, std::string_view output) const;
    bool has_solid_word_with_common_singles(std::span<const char32_t> chars) const;

private:
    friend EngineOrError engine_from_data(std::span<const std::byte> data, const DataChecks& checks, DataKeeper keeper);
    std::span<const std::byte> data_;
    SourceDigests digests_;
    DataKeeper keeper_;
};

const Engine* engine_of(const EngineOrError& result);
const std::string* error_of(const EngineOrError& result);

}  // namespace tolva::engine
