#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "engine/engine.h"
#include "engine/scalar_scan.h"
#include "engine/trie_builder.h"
#include "engine/unicode.h"
#include "resources/embedded_resources.h"

namespace tolva::engine {
namespace {

constexpr std::string_view missing_entries = "lexicon.txt is missing its entries";
constexpr std::size_t longest_window = 8;

void add_total(StringMap<std::int64_t>& totals, std::string_view word, std::int64_t freq) {
    const auto found = totals.find(word);
    if (found == totals.end()) {
        totals.emplace(std::string(word), freq);
        return;
    }
    // A hostile lexicon could overflow the sum; saturate instead.
    if (__builtin_add_overflow(found->second, freq, &found->second)) {
        found->second = std::numeric_limits<std::int64_t>::max();
    }
}

EngineOrError build(std::string_view lexicon_text, std::string_view detector_json) {
    LexiconTextView lexicon = parse_lexicon_view(lexicon_text);
    if (lexicon.total < 1 || lexicon.entries.empty()) return std::string(missing_entries);

    Engine engine;
    TrieBuilder builder(lexicon.entries.size());
    engine.word_totals.reserve(lexicon.entries.size());
    std::size_t longest = 1;
    for (const RawEntryView& entry : lexicon.entries) {
        const NodeIndex node = builder.add_path(entry.keys);
        std::size_t chars = 0;
        bool is_symbol = false;
        for_each_scalar(entry.word, [&](char32_t c) {
            ++chars;
            is_symbol = is_symbol || unicode::is_bopomofo_mark(c);
        });
        if (chars == 1 && !engine.syllable_keys.contains(entry.keys)) engine.syllable_keys.emplace(entry.keys);
        if (!is_symbol) {
            longest = std::max(longest, chars);
            add_total(engine.word_totals, entry.word, entry.freq);
        }
        builder.add_word(node, entry.word, entry.freq, entry.boost, is_symbol);
    }
    engine.nodes = builder.finish();
    engine.max_word_len = std::min(longest, longest_window);

    auto detector = Detector::parse(detector_json);
    if (auto* error = std::get_if<std::string>(&detector)) return std::move(*error);
    engine.detector = std::move(std::get<Detector>(detector));

    engine.patterns = std::move(lexicon.patterns);
    engine.log_total = std::log(static_cast<double>(lexicon.total));
    engine.beta = lexicon.beta;
    engine.pattern = lexicon.pattern;
    engine.beam = lexicon.beam;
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
            return with_english(std::move(*engine), resources::embedded_english());
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    }
    return result;
}

const Engine* engine_of(const EngineOrError& result) { return std::get_if<Engine>(&result); }

const std::string* error_of(const EngineOrError& result) { return std::get_if<std::string>(&result); }

}  // namespace tolva::engine
