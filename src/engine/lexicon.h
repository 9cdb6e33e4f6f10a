#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/key_table.h"
#include "engine/string_hash.h"

// The lexicon text format: header records (TOTAL, PARAM, PAT), the ENTRIES
// line, then one entry per (word, key string).
namespace tolva::engine {

struct RawEntry {
    std::string word;
    std::string keys;
    std::int64_t freq = 0;
    std::int64_t boost = 0;
};

// Pattern pairs (a, b) -> weight from the PAT lines, as the lexicon reader
// collects them.
class PatternWeights {
public:
    void set(std::string_view a, std::string_view b, std::int64_t weight);
    std::size_t size() const { return weights_.size(); }
    const StringMap<std::int64_t>& weights() const { return weights_; }  // key: a TAB b (fields never hold a TAB)

private:
    StringMap<std::int64_t> weights_;
};

// The pattern pairs as the engine reads them: a key table of "a TAB b".
class PatternTable {
public:
    PatternTable() = default;
    explicit PatternTable(KeyTable weights) : weights_(std::move(weights)) {}
    // A table of its own holding `weights`.
    static PatternTable of(const PatternWeights& weights);

    std::optional<std::int64_t> find(std::string_view a, std::string_view b) const;
    // The same for two characters given as scalar values.
    std::optional<std::int64_t> find(char32_t a, char32_t b) const;
    std::size_t size() const { return weights_.size(); }
    const KeyTable& weights() const { return weights_; }

private:
    KeyTable weights_;
};

// The section of a key table holding `weights`.
std::string write_pattern_table(const PatternWeights& weights);

// The ranges a PARAM value must fall in: beyond them a lexicon is refused
// rather than searched with, say, a beam that asks for terabytes.
inline constexpr std::size_t max_beam = 4096;
inline constexpr double max_weight = 1000.0;  // |beta| and |pattern|

struct LexiconHeader {
    double beta = 1.7;
    double pattern = 1.05;
    std::size_t beam = 48;
    std::int64_t total = 0;
    PatternWeights patterns;
    // Why the lexicon cannot be used (a PARAM value out of range); empty when it can.
    std::string error;
};

struct LexiconText {
    LexiconHeader header;
    std::vector<RawEntry> entries;
};

// An entry line with its word and key string still pointing into the text.
struct RawEntryView {
    std::string_view word;
    std::string_view keys;
    std::int64_t freq = 0;
    std::int64_t boost = 0;
};

// Calls `visit(line)` for every line of `text`: split on LF, one CR before
// the LF removed. A visitor that returns bool stops the walk by returning false.
template <typename Visit>
void for_each_line(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool has_newline = end != std::string_view::npos;
        if (!has_newline) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (has_newline && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if constexpr (std::is_same_v<decltype(visit(line)), bool>) {
            if (!visit(line)) return;
        } else {
            visit(line);
        }
        start = end + 1;
    }
}

// Reads the lexicon line by line: header records go into `header`, entry
// records are returned. Malformed lines are skipped; an entry whose word is not
// UTF-8 is skipped and makes the lexicon unusable (`header.error`).
class LexiconReader {
public:
    // The entry of an entry line (its fields point into `line`), or nothing.
    std::optional<RawEntryView> read_line(std::string_view line);

    LexiconHeader header;

private:
    void read_header_line(std::string_view line);
    bool in_entries_ = false;
};

// Parses the whole lexicon text, copying the entries. The caller checks
// `header.total` and `entries` for the missing-entries error.
LexiconText parse_lexicon(std::string_view text);

// Signed 64-bit decimal: optional single sign, one or more digits, no blanks.
std::optional<std::int64_t> parse_int64(std::string_view text);

// The last three output characters before a word; empty strings at the start.
struct Last3 {
    std::string prev3;
    std::string prev2;
    std::string prev1;

    static Last3 extended(const Last3& context, std::string_view word);
    bool operator==(const Last3&) const = default;
};

// Bonus for the A X A Y shape of four-character phrases.
double pattern_log_bonus(const Last3& context, std::string_view word, const PatternTable& patterns, double weight);

}  // namespace tolva::engine
