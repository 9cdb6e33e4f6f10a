#include <algorithm>
#include <string>
#include <vector>

#include "engine/decision_thresholds.h"
#include "engine/engine.h"
#include "engine/keys.h"
#include "engine/unicode.h"

// Planning one replacement for a typed buffer: protected tokens stay as typed,
// the stretches between them are converted whole or run by run.
namespace tolva::engine {
namespace {

bool has_ascii_lower(std::u32string_view chars) {
    return std::any_of(chars.begin(), chars.end(), unicode::is_ascii_lower);
}

bool has_ascii_lower(std::string_view utf8) {
    return std::any_of(utf8.begin(), utf8.end(), [](char b) { return b >= 'a' && b <= 'z'; });
}

// Character ranges of the protected tokens, in text order. A token is a maximal
// run of characters outside the White_Space set.
std::vector<Span> protected_ranges(const Engine& engine, std::u32string_view chars) {
    std::vector<Span> ranges;
    std::size_t i = 0;
    while (i < chars.size()) {
        if (unicode::is_white_space(chars[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < chars.size() && !unicode::is_white_space(chars[end])) ++end;
        if (engine.is_protected(chars.substr(i, end - i))) ranges.push_back(Span{i, end});
        i = end;
    }
    return ranges;
}

}  // namespace

std::optional<std::string> Engine::replacement(std::string_view text) const {
    // Text that is not valid UTF-8 cannot be rewritten without altering the bytes it holds.
    if (!unicode::is_valid_utf8(text)) return std::nullopt;
    const std::u32string chars = unicode::decode(text);
    const std::u32string_view all(chars);
    const std::vector<Span> ranges = protected_ranges(*this, all);

    std::string out;
    if (!ranges.empty()) {
        std::size_t prev = 0;
        for (const Span& range : ranges) {
            out += render_segment(all.substr(prev, range.start - prev));
            out += unicode::encode(all.substr(range.start, range.end - range.start));
            prev = range.end;
        }
        out += render_segment(all.substr(prev));
    } else if (has_ascii_lower(text)) {
        out = render_body(text, false);
    } else {
        return std::nullopt;
    }

    if (out == text) return std::nullopt;
    if (!output_is_reasonable(text, out)) return std::nullopt;
    return out;
}

std::string Engine::render_segment(std::u32string_view chars) const {
    const std::u32string_view trimmed = unicode::trim_white_space(chars);
    if (!has_ascii_lower(trimmed)) return unicode::encode(chars);
    const std::size_t lead = static_cast<std::size_t>(trimmed.data() - chars.data());
    const std::size_t trail_start = lead + trimmed.size();
    std::string out = unicode::encode(chars.substr(0, lead));
    out += render_body(unicode::encode(trimmed), true);
    out += unicode::encode(chars.substr(trail_start));
    return out;
}

std::string Engine::render_body(std::string_view text, bool segment) const {
    const std::u32string typed = unicode::decode(text);
    const std::u32string lower_chars = unicode::to_lower(typed);
    // Lower-casing that changes the length would shift every position: leave such text alone.
    if (lower_chars.size() != typed.size()) return std::string(text);
    const std::string lower = unicode::encode(lower_chars);

    const Cover c = cover(lower_chars);
    const auto keys = static_cast<std::size_t>(std::count_if(lower_chars.begin(), lower_chars.end(), is_key));
    const bool covered = coverage_passes(c.covered, keys);
    const bool zhuyin = detector.zhuyin_probability(lower) >= min_zhuyin_probability;

    if (covered && zhuyin) {
        const int needed = segment ? min_segment_syllables : min_whole_text_syllables;
        if (c.syllables >= needed) {
            const bool allow_typos = !segment && c.syllables >= min_typo_syllables;
            std::string result = search(lower, allow_typos, true);
            if (!unicode::contains_bopomofo_mark(result)) return result;
            return search(lower, allow_typos, false);
        }
    }

    // Run by run, last to first, so that earlier ranges keep their positions.
    std::u32string out = typed;
    bool changed = false;
    for (auto run = c.runs.rbegin(); run != c.runs.rend(); ++run) {
        const std::u32string_view piece_chars = std::u32string_view(typed).substr(run->start, run->end - run->start);
        const std::string piece = unicode::encode(piece_chars);
        if (detector.zhuyin_probability(piece) < min_zhuyin_probability) continue;
        if (cover(unicode::to_lower(piece_chars)).syllables < min_run_syllables) continue;
        const std::string converted = search(piece, false, true);
        if (converted == piece) continue;
        out.replace(run->start, run->end - run->start, unicode::decode(converted));
        changed = true;
    }
    return changed ? unicode::encode(out) : std::string(text);
}

}  // namespace tolva::engine
