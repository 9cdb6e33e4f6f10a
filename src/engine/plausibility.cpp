#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/unicode.h"

// The last gate before a replacement: the output must be Chinese through and
// through and read like real words of the lexicon.
namespace tolva::engine {
namespace {

constexpr std::size_t max_keys_for_single_ideograph = 2;
constexpr std::int64_t min_common_single_word = 500;
constexpr std::int64_t min_known_word = 20;
constexpr std::int64_t min_known_pair = 20;
constexpr std::int64_t min_solid_word = 100;
constexpr std::int64_t min_common_single = 2000;

// Ratios as integer fractions, so that a share exactly on the limit passes.
bool share_at_least(std::size_t part, std::size_t whole, std::size_t numerator, std::size_t denominator) {
    return part * denominator >= whole * numerator;
}

// Keys a typist presses on a US keyboard: letters, digits and ' , . / ; [ ].
bool is_typed_key(char32_t c) {
    return unicode::is_ascii_letter(c) || unicode::is_ascii_digit(c) || c == U'\'' || c == U',' || c == U'.' ||
           c == U'/' || c == U';' || c == U'[' || c == U']';
}

// Characters as UTF-8 with the byte offset of each, so that any window is a view.
class Utf8Windows {
public:
    explicit Utf8Windows(std::span<const char32_t> chars) {
        offsets_.reserve(chars.size() + 1);
        for (char32_t c : chars) {
            offsets_.push_back(bytes_.size());
            unicode::append_utf8(bytes_, c);
        }
        offsets_.push_back(bytes_.size());
    }

    std::string_view window(std::size_t start, std::size_t length) const {
        return std::string_view(bytes_).substr(offsets_[start], offsets_[start + length] - offsets_[start]);
    }

private:
    std::string bytes_;
    std::vector<std::size_t> offsets_;
};

std::int64_t total_of(const WordTotals& word_totals, std::string_view word) {
    return word_totals.find(word).value_or(0);
}

// Greedy longest-first walk over words of at least two characters whose total reaches
// `min_total`. Calls on_word(length) for each word taken and on_single(position) for each
// character left alone; on_single returning false stops the walk.
template <typename OnWord, typename OnSingle>
bool walk_words(const Utf8Windows& text, std::size_t n, std::size_t max_word_len, const WordTotals& word_totals,
                std::int64_t min_total, OnWord on_word, OnSingle on_single) {
    std::size_t pos = 0;
    while (pos < n) {
        const std::size_t widest = std::min(n - pos, max_word_len);
        std::size_t taken = 0;
        for (std::size_t len = widest; len >= 2; --len) {
            if (total_of(word_totals, text.window(pos, len)) >= min_total) {
                taken = len;
                break;
            }
        }
        if (taken > 0) {
            on_word(taken);
            pos += taken;
        } else {
            if (!on_single(pos)) return false;
            pos += 1;
        }
    }
    return true;
}

}  // namespace

bool Engine::output_is_reasonable(std::string_view input, std::string_view output) const {
    const std::u32string out_chars = unicode::decode(output);
    if (std::any_of(out_chars.begin(), out_chars.end(), unicode::is_bopomofo_mark)) return false;

    const std::u32string_view trimmed = unicode::trim_white_space(out_chars);
    if (trimmed.empty()) return false;
    if (std::any_of(trimmed.begin(), trimmed.end(), unicode::is_ascii_letter)) return false;

    std::size_t visible = 0;
    std::vector<char32_t> ideographs;
    for (char32_t c : trimmed) {
        if (unicode::is_white_space(c)) continue;
        ++visible;
        if (unicode::is_ideograph(c)) ideographs.push_back(c);
    }
    if (ideographs.empty() || !share_at_least(ideographs.size(), visible, 3, 4)) return false;

    const std::u32string in_chars = unicode::decode(input);
    const auto keys = static_cast<std::size_t>(std::count_if(in_chars.begin(), in_chars.end(), is_typed_key));

    const Utf8Windows text(ideographs);
    const std::size_t k = ideographs.size();
    if (k == 1) {
        return keys <= max_keys_for_single_ideograph &&
               total_of(word_totals, text.window(0, 1)) >= min_common_single_word;
    }

    std::size_t covered = 0;
    walk_words(
        text, k, max_word_len, word_totals, min_known_word, [&](std::size_t length) { covered += length; },
        [](std::size_t) { return true; });
    if (share_at_least(covered, k, 2, 5)) return true;

    std::size_t pairs = 0;
    for (std::size_t i = 0; i + 1 < k; ++i) {
        const auto weight = patterns.find(text.window(i, 1), text.window(i + 1, 1));
        if (weight && *weight >= min_known_pair) ++pairs;
    }
    if (share_at_least(pairs, k - 1, 2, 5)) return true;

    return has_solid_word_with_common_singles(ideographs);
}

bool Engine::has_solid_word_with_common_singles(std::span<const char32_t> chars) const {
    if (chars.empty()) return false;
    const Utf8Windows text(chars);
    bool solid = false;
    return walk_words(
               text, chars.size(), max_word_len, word_totals, min_solid_word, [&](std::size_t) { solid = true; },
               [&](std::size_t pos) { return total_of(word_totals, text.window(pos, 1)) >= min_common_single; }) &&
           solid;
}

}  // namespace tolva::engine
