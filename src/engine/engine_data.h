#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/data_format.h"
#include "engine/detector.h"
#include "engine/engine.h"
#include "engine/lexicon.h"
#include "engine/ranked_trie.h"
#include "engine/string_hash.h"

// The engine as engine data (data_format.h), and the engine over such data.
//
// Sections: the parameters (beta, pattern, beam, ln TOTAL, max_word_len, then
// the detector's order, backoff, bias and its two unigram totals; 8 bytes
// each); the trie (trie.h); the text table, a key table of every word text
// of the trie and of word_totals, with the total as value where the word has
// one; syllable_keys and the pattern pairs as key tables; the English set
// (word_hash_set.h); the detector's four count tables as key tables.
namespace tolva::engine {

// What construction has built, before it becomes engine data.
struct EngineParts {
    double beta = 0.0;
    double pattern = 0.0;
    std::size_t beam = 0;
    double log_total = 0.0;
    std::size_t max_word_len = 1;
    const RankedTrie* trie = nullptr;
    const StringSet* syllable_keys = nullptr;
    const PatternWeights* patterns = nullptr;
    const Detector* detector = nullptr;
    const StringMap<std::int64_t>* word_totals = nullptr;
    SourceDigests digests;
};

// Engine data of `parts` with an empty English set.
std::string write_engine_data(const EngineParts& parts);

// The same engine data with the English set of the words of `english_hashes`
// (data_hash of each word) and `english_digest` as the English list's digest.
std::string with_english_data(std::span<const std::byte> data, std::vector<std::uint64_t> english_hashes,
                              std::uint64_t english_digest);

// The engine over `data`, or what is wrong with the data ("engine data: ...").
// The engine reads `data` in place: `keeper` keeps it alive, or it must outlive
// the engine and every copy. Every offset and size is checked before use;
// damaged data yields an error or wrong answers, never a read outside it.
EngineOrError engine_from_data(std::span<const std::byte> data, const DataChecks& checks, DataKeeper keeper);

// The same over a copy of `bytes`, which may sit anywhere in memory: for data
// from a file or any other byte buffer.
EngineOrError engine_from_data_copy(std::span<const std::byte> bytes, const DataChecks& checks = {});

}  // namespace tolva::engine
