#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "engine/key_table.h"

// Character n-gram models of Zhuyin key runs and of English text, and the
// probability that a text is a Zhuyin key run.
namespace tolva::engine {

struct GramTable {
    KeyTable grams;     // "token" or "context\ttoken" -> count
    KeyTable contexts;  // "context" -> total count
    std::int64_t uni_total = 0;
};

struct Detector {
    // The longest n-gram order the scoring supports.
    static constexpr std::int32_t max_order = 4;

    GramTable z;  // Zhuyin key runs
    GramTable e;  // English text
    std::int32_t order = 4;
    double backoff = 0.4;
    double bias = 0.0;

    // Parses detector.json. On failure, the JSON reader's message.
    static std::variant<Detector, std::string> parse(std::string_view json);

    // Natural-log probability of `text` (lower-cased first) under `table`.
    double log_probability(std::string_view text, const GramTable& table) const;
    // Logistic of the log-odds of Zhuyin over English plus `bias`, clamped
    // to exactly 0 and 1 beyond ±40.
    double zhuyin_probability(std::string_view text) const;

private:
    template <std::size_t N>
    void add_log_probabilities(std::string_view text, const std::array<const GramTable*, N>& tables,
                               std::array<double, N>& sums) const;
};

}  // namespace tolva::engine
