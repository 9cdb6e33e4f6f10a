/*
 * Converts the last three output characters between strings and the scalar slots the search keys
 * on, and scores repeated-character patterns over those slots. The string-based functions decode
 * their input and hand over to the slot-based ones, so both forms follow the same rules.
 */
#include "engine/search_context.h"

#include <cmath>
#include <string>

#include "engine/unicode.h"

namespace tolva::engine {
namespace {

char32_t slot_from(const std::string& text) {
    // An empty string becomes no_char, which slot_text turns back into an empty string, so short
    // contexts survive the round trip.
    if (text.empty()) return no_char;
    // A slot holds one character by construction.
    return unicode::decode(text).front();
}

std::string slot_text(char32_t c) {
    std::string out;
    if (c != no_char) unicode::append_utf8(out, c);
    return out;
}

}  // namespace

Context Context::from(const Last3& last3) {
    Context context;
    context.slots = {slot_from(last3.prev3), slot_from(last3.prev2), slot_from(last3.prev1)};
    return context;
}

Last3 Context::to_last3() const { return Last3{slot_text(slots[0]), slot_text(slots[1]), slot_text(slots[2])}; }

double pattern_bonus(const Context& context, std::span<const char32_t> word, const PatternTable& patterns,
                     double weight) {
    // The sequence is prev3, prev2, prev1, word[0], word[1], ...
    const auto at = [&](std::size_t j) { return j < 3 ? context.slots[j] : word[j - 3]; };
    double bonus = 0.0;
    // With slots x, y, x and word "zx", j = 3 finds x at both places and looks up (x, z); j = 4
    // compares y with z and skips.
    for (std::size_t j = 3; j < 3 + word.size(); ++j) {
        const char32_t a = at(j - 3);
        // Without the no_char test, two unfilled slots would compare equal and count as a repeat.
        if (a == no_char || a != at(j - 1)) continue;
        std::string first;
        std::string second;
        unicode::append_utf8(first, a);
        unicode::append_utf8(second, at(j));
        const auto m = patterns.find(first, second);
        if (m && *m > 0) bonus += std::log(static_cast<double>(*m) + 1.0) * weight;
    }
    return bonus;
}

Last3 Last3::extended(const Last3& context, std::string_view word) {
    const std::u32string chars = unicode::decode(word);
    // A word under three characters keeps the context's tail: a, b, c followed by "de" gives c, d,
    // e.
    return Context::from(context).extended(chars).to_last3();
}

double pattern_log_bonus(const Last3& context, std::string_view word, const PatternTable& patterns, double weight) {
    const std::u32string chars = unicode::decode(word);
    return pattern_bonus(Context::from(context), chars, patterns, weight);
}

}  // namespace tolva::engine
