/*
 * Finds the cut of a text that puts the most characters inside syllables, using the fewest
 * syllables among equal cuts. Engine::cover fills one cell per position from left to right, then
 * walks the back links from the end to recover the chosen syllables, and group_runs merges
 * neighbours into runs. Engine::analyze turns the result into a share of the typed keys and adds
 * the detector's probability; Engine::should_hold compares both with their thresholds.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/decision_thresholds.h"
#include "engine/engine.h"
#include "engine/keys.h"
#include "engine/unicode.h"

// Segmentation of a typed text into lexicon syllables.
namespace tolva::engine {
namespace {

enum class Step : std::uint8_t { none, space, syl, skip, brk };

// Longest key string tried as one syllable.
constexpr std::size_t max_syllable_keys = 6;
constexpr std::int32_t no_segments = 1'000'000'000;

// Best path found so far to one position between characters.
struct Cell {
    std::int32_t best = -1;           // characters covered; -1 = no path yet
    std::int32_t segs = no_segments;  // syllables used
    std::int64_t back = -1;           // position the path came from
    Step step = Step::none;

    // Writes the candidate only when it improves the cell; ties keep the earlier path.
    void offer(std::int32_t covered, std::int32_t syllables, std::size_t from, Step kind) {
        if (covered > best || (covered == best && syllables < segs)) {
            best = covered;
            segs = syllables;
            back = static_cast<std::int64_t>(from);
            step = kind;
        }
    }
};

// Expects the syllables in text order and without overlap. Spans 0-2 and 3-5 with a space at 2
// become one run 0-5; a skipped key or any other character between them starts a new run. Touching
// syllables join too, since all_of is true for an empty range.
std::vector<Span> group_runs(std::span<const char32_t> chars, const std::vector<Span>& syllables) {
    std::vector<Span> runs;
    if (syllables.empty()) return runs;
    Span run = syllables.front();
    for (std::size_t k = 1; k < syllables.size(); ++k) {
        const Span& next = syllables[k];
        const bool joined =
            std::all_of(chars.begin() + static_cast<std::ptrdiff_t>(run.end),
                        chars.begin() + static_cast<std::ptrdiff_t>(next.start), [](char32_t c) { return c == U' '; });
        if (joined) {
            run.end = next.end;
        } else {
            runs.push_back(run);
            run = next;
        }
    }
    runs.push_back(run);
    return runs;
}

}  // namespace

// Each step leads to a later position, so a cell is final by the time the loop reaches it.
// Positions count characters, with n + 1 cells because the end of the text is a position too.
Cover Engine::cover(std::span<const char32_t> chars) const {
    const std::size_t n = chars.size();
    // Position 0 starts the only path: nothing covered, no syllables.
    std::vector<Cell> cells{Cell{0, 0, -1, Step::none}};
    cells.resize(n + 1);

    std::string keys;  // the growing syllable candidate; keys are ASCII, one byte each
    for (std::size_t t = 0; t < n; ++t) {
        const std::int32_t here = cells[t].best;
        if (here < 0) continue;
        const std::int32_t segs = cells[t].segs;
        const char32_t c = chars[t];
        if (c == U' ') {
            cells[t + 1].offer(here, segs, t, Step::space);
        } else if (is_key(c)) {
            keys.clear();
            for (std::size_t i = t; i < n && keys.size() < max_syllable_keys && is_key(chars[i]); ++i) {
                keys.push_back(static_cast<char>(chars[i]));
                if (syllable_keys.contains(std::string_view(keys))) {
                    // If "a", "b" and "ab" were all syllables, position 2 would first be offered 2
                    // characters in 1 syllable from t = 0, then 2 characters in 2 syllables from t
                    // = 1; the second offer loses.
                    cells[i + 1].offer(here + static_cast<std::int32_t>(keys.size()), segs + 1, t, Step::syl);
                }
            }
            // A key may also stay uncovered, so a stray key lowers the coverage but does not end
            // the path.
            cells[t + 1].offer(here, segs, t, Step::skip);
        } else {
            cells[t + 1].offer(here, segs, t, Step::brk);
        }
    }

    std::vector<Span> syllables;
    std::size_t j = n;
    // Follows the path from the end to position 0 and so meets the syllables last to first. An
    // empty text has only the starting cell, whose back is -1, and yields none.
    while (cells[j].back >= 0) {
        const auto from = static_cast<std::size_t>(cells[j].back);
        if (cells[j].step == Step::syl) syllables.push_back(Span{from, j});
        if (from == 0) break;
        j = from;
    }
    std::reverse(syllables.begin(), syllables.end());

    Cover result;
    result.covered = std::max(cells[n].best, 0);
    result.syllables = cells[n].segs;
    result.runs = group_runs(chars, syllables);
    return result;
}

Analysis Engine::analyze(std::string_view text) const {
    const std::u32string lower = unicode::to_lower(unicode::decode(text));
    const Cover c = cover(lower);
    const auto keys = std::count_if(lower.begin(), lower.end(), is_key);
    Analysis analysis;
    // A text without keys gets 0 rather than a division by zero. With 8 keys of which 6 are
    // covered, the coverage is 0.75.
    analysis.coverage = keys > 0 ? static_cast<double>(c.covered) / static_cast<double>(keys) : 0.0;
    analysis.syllables = c.syllables;
    analysis.probability = detector.zhuyin_probability(text);
    return analysis;
}

bool Engine::should_hold(std::string_view text) const {
    if (text.empty()) return false;
    const Analysis analysis = analyze(text);
    return analysis.probability >= min_zhuyin_probability && analysis.coverage >= min_coverage;
}

}  // namespace tolva::engine
