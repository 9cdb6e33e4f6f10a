/*
 * Turns lexicon text into header settings, pattern weights and word entries. LexiconReader takes
 * one line at a time and starts in the header; the ENTRIES line switches it to entries for good,
 * so lines must arrive in file order. Most malformed lines are passed over silently, while an
 * out-of-range PARAM or a word that is not UTF-8 leaves a message in header.error and reading goes
 * on. Pattern weights are gathered in a map first, then written as a key table for lookup.
 */
#include "engine/lexicon.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "engine/unicode.h"

namespace tolva::engine {
namespace {

constexpr char field_separator = '\t';

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Unsigned machine-size integer: an optional leading '+', then digits.
std::optional<std::size_t> parse_size(std::string_view text) {
    // After one '+' a digit must follow, so "++5" and "+-5" are refused.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || !is_digit(text.front())) return std::nullopt;
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use; the end check refuses "12a" instead
    // of reading it as 12.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Ordinary decimal notation: [sign] (digits [. [digits]] | . digits) [(e|E) [sign] digits].
// Infinity, NaN and hexadecimal forms are not numbers here.
std::optional<double> parse_double(std::string_view text) {
    // The scan checks the whole text against the grammar first, because from_chars by itself would
    // accept "inf" and "nan". "1." and ".5" pass; ".", "1e" and "1.5x" do not.
    std::size_t i = 0;
    const std::size_t n = text.size();
    const bool plus = i < n && text[i] == '+';
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t number_start = i;
    std::size_t digits = 0;
    while (i < n && is_digit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < n && is_digit(text[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    // from_chars takes no leading '+'.
    const char* first = text.data() + (plus ? number_start : 0);
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, text.data() + n, value);
    if (error != std::errc() || end != text.data() + n) return std::nullopt;
    return value;
}

// Splits a line into at most N fields; `count` is the true number of fields.
template <std::size_t N>
struct Fields {
    // Views into the line, which must outlive them. Items with no field stay empty, and fields
    // past N are counted but not kept.
    std::array<std::string_view, N> items{};
    std::size_t count = 0;

    // Empty fields count: "a", TAB, TAB, "b" has three, and a trailing TAB adds an empty last one.
    // An empty line has one field.
    explicit Fields(std::string_view line) {
        std::size_t start = 0;
        while (true) {
            const std::size_t tab = line.find(field_separator, start);
            const std::string_view field =
                line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
            if (count < N) items[count] = field;
            ++count;
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
    }
};

// The first out-of-range value is the one reported.
void refuse_param(LexiconHeader& header, std::string_view name, std::string_view value, std::string_view range) {
    if (!header.error.empty()) return;
    header.error =
        "lexicon.txt: PARAM " + std::string(name) + " " + std::string(value) + " is outside " + std::string(range);
}

// A value that does not parse leaves the weight as it was; one out of range also leaves it, but
// records the error. NaN would slip through the range test, so it matters that parse_double
// refuses it.
void set_weight(LexiconHeader& header, double& weight, std::string_view name, std::string_view value) {
    const auto parsed = parse_double(value);
    if (!parsed) return;
    if (std::abs(*parsed) > max_weight) return refuse_param(header, name, value, "-1000 to 1000");
    weight = *parsed;
}

// Unknown names are ignored without an error.
void set_param(LexiconHeader& header, std::string_view name, std::string_view value) {
    if (name == "beta") {
        set_weight(header, header.beta, name, value);
    } else if (name == "pattern") {
        set_weight(header, header.pattern, name, value);
    } else if (name == "beam") {
        std::string_view digits = value;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        // This tells malformed from too large: "abc" is ignored here, so below parse_size can fail
        // only by overflow, and that is refused just as 4097 is.
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit)) return;  // unparsable
        // A number too large for the type is out of range too.
        const auto parsed = parse_size(value);
        if (!parsed || *parsed > max_beam) return refuse_param(header, name, value, "0 to " + std::to_string(max_beam));
        header.beam = *parsed;
    }
}

// An empty value leaves TOTAL alone; one that does not parse sets it to 0.
void set_total(LexiconHeader& header, std::string_view value) {
    if (value.empty()) return;
    header.total = parse_int64(value).value_or(0);
}

}  // namespace

std::optional<std::int64_t> parse_int64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !is_digit(text.front())) return std::nullopt;
    // Parse the magnitude as unsigned so that the most negative value fits.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > max + 1) return std::nullopt;
        // The magnitude 2^63 has no positive int64 to negate, so the smallest value is returned
        // directly.
        return magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > max) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

// A repeated pair replaces the earlier weight. The joined key must match, byte for byte, the one
// that PatternTable::find builds.
void PatternWeights::set(std::string_view a, std::string_view b, std::int64_t weight) {
    std::string key;
    key.reserve(a.size() + 1 + b.size());
    key.append(a).push_back(field_separator);
    key.append(b);
    weights_.insert_or_assign(key, weight);
}

std::optional<std::int64_t> PatternTable::find(std::string_view a, std::string_view b) const {
    // Pattern sides are single characters: build the key on the stack when it fits.
    std::array<char, 32> buffer{};
    // Declared outside the branch because `key` may point into it until the lookup is done.
    std::string heap;
    std::string_view key;
    const std::size_t size = a.size() + 1 + b.size();
    // Up to 31 bytes for both sides plus the TAB fit the 32-byte buffer.
    if (size <= buffer.size()) {
        std::memcpy(buffer.data(), a.data(), a.size());
        buffer[a.size()] = field_separator;
        std::memcpy(buffer.data() + a.size() + 1, b.data(), b.size());
        key = std::string_view(buffer.data(), size);
    } else {
        heap.append(a).push_back(field_separator);
        heap.append(b);
        key = heap;
    }
    return weights_.value_of(key);
}

std::optional<std::int64_t> PatternTable::find(char32_t a, char32_t b) const {
    // Two characters of at most 4 UTF-8 bytes each and the TAB: 4 + 1 + 4 = 9.
    std::array<char, 9> key{};
    std::size_t size = unicode::encode_utf8(a, key.data());
    key[size++] = field_separator;
    size += unicode::encode_utf8(b, key.data() + size);
    return weights_.value_of(std::string_view(key.data(), size));
}

// The map holds each pair once, which gives the writer the distinct keys it needs. Every pair has
// a weight, so none is stored as absent; a single negative weight makes all of them 8 bytes wide.
std::string write_pattern_table(const PatternWeights& weights) {
    KeyTableWriter writer;
    for (const auto& entry : weights.weights()) writer.add(weights.weights().key(entry), entry.second);
    return writer.write();
}

// The table reads the bytes held in `data`, so their keeper is handed over with them.
PatternTable PatternTable::of(const PatternWeights& weights) {
    OwnedData data = own_data(write_pattern_table(weights));
    std::string error;
    return PatternTable(*KeyTable::open(data.bytes, data.keeper, error));
}

// The field count decides first: a line of one or two fields can only be a TOTAL. Longer lines may
// be PARAM, TOTAL or PAT, and fields beyond those used are ignored.
void LexiconReader::read_header_line(std::string_view line) {
    const Fields<4> fields(line);
    const auto& f = fields.items;
    if (fields.count <= 2) {
        if (fields.count == 2 && f[0] == "TOTAL") set_total(header, f[1]);
        return;
    }
    if (f[0].size() == 5) {
        if (f[0] == "PARAM") {
            set_param(header, f[1], f[2]);
        } else if (f[0] == "TOTAL") {
            set_total(header, f[1]);
        }
        return;
    }
    // A pattern line has the form PAT, a, b, weight; one whose weight is not an integer is
    // dropped.
    if (fields.count >= 4 && f[0] == "PAT" && !f[3].empty()) {
        if (const auto weight = parse_int64(f[3])) header.patterns.set(f[1], f[2], *weight);
    }
}

std::optional<RawEntryView> LexiconReader::read_line(std::string_view line) {
    // This holds among the entries too, so a word that begins with '#' cannot be entered.
    if (line.empty() || line.front() == '#') return std::nullopt;
    if (line == "ENTRIES") {
        in_entries_ = true;
        return std::nullopt;
    }
    if (!in_entries_) {
        read_header_line(line);
        return std::nullopt;
    }
    // Fields are word, keys, frequency and boost. A frequency that is missing, malformed or below
    // 1 drops the entry, while a malformed boost just counts as 0.
    const Fields<4> fields(line);
    if (fields.count < 4) return std::nullopt;
    const auto& f = fields.items;
    const auto freq = parse_int64(f[2]);
    if (!freq || *freq < 1) return std::nullopt;
    // A word is typed out as it stands: bytes that are not UTF-8 would reach the user's text.
    if (!unicode::is_valid_utf8(f[0])) {
        if (header.error.empty()) {
            // The message names the entry by its keys because the word cannot be printed, and
            // quotes the keys only when they are valid UTF-8 themselves.
            std::string keys =
                unicode::is_valid_utf8(f[1]) ? std::string("\"").append(f[1]).append("\"") : std::string("(not UTF-8)");
            header.error =
                std::string("lexicon.txt: the word of the entry for keys ").append(keys).append(" is not valid UTF-8");
        }
        return std::nullopt;
    }
    return RawEntryView{f[0], f[1], *freq, parse_int64(f[3]).value_or(0)};
}

LexiconText parse_lexicon(std::string_view text) {
    LexiconText lexicon;
    LexiconReader reader;
    // The entry's views point into `text`, so they are copied into strings here. The visitor
    // returns nothing, so the walk covers all lines even after an error; callers have to look at
    // header.error before using the entries.
    for_each_line(text, [&](std::string_view line) {
        if (const auto entry = reader.read_line(line)) {
            lexicon.entries.push_back(
                RawEntry{std::string(entry->word), std::string(entry->keys), entry->freq, entry->boost});
        }
    });
    lexicon.header = std::move(reader.header);
    return lexicon;
}

}  // namespace tolva::engine
