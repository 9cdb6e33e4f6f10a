/*
 * Scores a text under two character n-gram models and turns the difference into a probability.
 * Detector::parse copies the JSON counts into key tables. Scoring lower-cases and pads the text,
 * then takes for each token the longest context that has counts, or smoothed single-token counts
 * when there is none. Both scoring methods go through add_log_probabilities, which builds each key
 * once and looks it up in the tables that still need it.
 */
#include "engine/detector.h"

#include <array>
#include <cmath>
#include <vector>

#include "engine/detector_file.h"
#include "engine/unicode.h"

namespace tolva::engine {
namespace {

// The longest n-gram three start markers can serve.
constexpr std::size_t start_markers = 3;
// At 40 the logistic differs from 1 by about 4e-18, which a double near 1 cannot hold.
constexpr double clamp_log_odds = 40.0;

// Both markers lie above 0x10FFFF, the last Unicode code point, so no valid character equals one.
constexpr char32_t start_token = 0xFFFFFFFE;
constexpr char32_t end_token = 0xFFFFFFFF;

void append_token(std::string& out, char32_t token) {
    if (token == start_token) {
        out += "<s>";
    } else if (token == end_token) {
        out += "</s>";
    } else {
        unicode::append_utf8(out, token);
    }
}

// An absent key counts as 0, which the scoring loop treats as unseen.
std::int64_t count_of(const KeyTable& table, std::string_view key) { return table.value_of(key).value_or(0); }

// A table of its own with the counts of `map`.
KeyTable table_of(const StringMap<std::int64_t>& map) {
    KeyTableWriter writer;
    for (const auto& entry : map) writer.add(map.key(entry), entry.second);
    return own_key_table(writer);
}

}  // namespace

std::variant<Detector, std::string> Detector::parse(std::string_view json) {
    auto read = read_detector_file(json);
    if (auto* error = std::get_if<std::string>(&read)) return std::move(*error);
    DetectorFile& file = std::get<DetectorFile>(read);
    // The padding sets this limit: at order 5 the first character, at index 3, would need a
    // context starting at 3 - 4, before the vector begins.
    if (file.order > max_order) {
        return "detector.json: \"order\" is " + std::to_string(file.order) + ", above the supported maximum of " +
               std::to_string(max_order);
    }
    Detector detector;
    detector.z = GramTable{table_of(file.z), table_of(file.ctx_z), file.z_uni_total};
    detector.e = GramTable{table_of(file.e), table_of(file.ctx_e), file.e_uni_total};
    detector.order = file.order;
    detector.backoff = file.backoff;
    detector.bias = file.bias;
    return detector;
}

// The log-probabilities of `text` under each of `tables`, added to `sums`.
// The tables share the tokens and the context and n-gram keys built for them.
template <std::size_t N>
void Detector::add_log_probabilities(std::string_view text, const std::array<const GramTable*, N>& tables,
                                     std::array<double, N>& sums) const {
    const std::u32string lower = unicode::to_lower(unicode::decode(text));
    std::vector<char32_t> tokens(start_markers, start_token);
    tokens.insert(tokens.end(), lower.begin(), lower.end());
    // The end marker is scored like a character, so an empty text still gets one term.
    tokens.push_back(end_token);

    const double log_backoff = std::log(backoff);
    std::string context;
    std::string key;
    for (std::size_t i = start_markers; i < tokens.size(); ++i) {
        // Each table backs off on its own: one may settle at order 4 while the other goes on to
        // shorter contexts.
        std::array<bool, N> found{};
        std::size_t open = N;
        // Longest context first; the first one with a positive count and total decides.
        for (std::int32_t n = order; n >= 2 && open > 0; --n) {
            context.clear();
            // For "ab", scoring b (i = 4) with n = 3 takes tokens 2 and 3, giving context "<s>a"
            // and key "<s>a\tb".
            for (std::size_t k = i - static_cast<std::size_t>(n - 1); k < i; ++k) append_token(context, tokens[k]);
            key.assign(context).push_back('\t');
            append_token(key, tokens[i]);
            for (std::size_t m = 0; m < N; ++m) {
                if (found[m]) continue;
                const std::int64_t t = count_of(tables[m]->contexts, context);
                if (t <= 0) continue;
                const std::int64_t c = count_of(tables[m]->grams, key);
                if (c <= 0) continue;
                // Each order given up costs one backoff factor. With order 4, backoff 0.4, n = 2
                // and counts 3 of 12, this adds log(0.25 * 0.4 * 0.4) = log(0.04).
                sums[m] += std::log(static_cast<double>(c) / static_cast<double>(t)) +
                           static_cast<double>(order - n) * log_backoff;
                found[m] = true;
                --open;
            }
        }
        if (open == 0) continue;
        key.clear();
        append_token(key, tokens[i]);
        for (std::size_t m = 0; m < N; ++m) {
            if (found[m]) continue;
            const std::int64_t c = count_of(tables[m]->grams, key);
            // The added 0.5 keeps the logarithm finite for a character with count 0.
            sums[m] += std::log((static_cast<double>(c) + 0.5) / (static_cast<double>(tables[m]->uni_total) + 40.0)) +
                       static_cast<double>(static_cast<std::int64_t>(order) - 1) * log_backoff;
        }
    }
}

double Detector::log_probability(std::string_view text, const GramTable& table) const {
    std::array<double, 1> sum{0.0};
    add_log_probabilities<1>(text, {&table}, sum);
    return sum[0];
}

double Detector::zhuyin_probability(std::string_view text) const {
    std::array<double, 2> sums{0.0, 0.0};
    add_log_probabilities<2>(text, {&z, &e}, sums);
    // Positive values favour z. A d of 2.2 gives about 0.90, and 0 gives 0.5.
    const double d = sums[0] - sums[1] + bias;
    if (d > clamp_log_odds) return 1.0;
    if (d < -clamp_log_odds) return 0.0;
    return 1.0 / (1.0 + std::exp(-d));
}

}  // namespace tolva::engine
