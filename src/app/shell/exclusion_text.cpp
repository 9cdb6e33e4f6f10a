/*
 * Converts between the stored exclusion list and the text the user edits. exclusionLines does the
 * splitting and trimming, and both the parsing and the adding of an entry build on it, so they
 * agree on what a line is. The views it returns point into the caller's text, which must outlive
 * them.
 */
#include "app/shell/exclusion_text.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace tolva::app {

namespace {

// The tab and the UTF-8 forms of the Unicode space separators (Zs).
constexpr std::array<std::string_view, 18> kBlanks = {
    "\t",     " ",      "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000",
};

// The length is in bytes, as a blank may take several: U+3000 gives 3. Zero means no blank is left
// and ends the loop in trimBlanks.
std::size_t blankSuffixLength(std::string_view text) {
    for (std::string_view blank : kBlanks) {
        if (text.ends_with(blank)) return blank.size();
    }
    return 0;
}

std::size_t blankPrefixLength(std::string_view text) {
    for (std::string_view blank : kBlanks) {
        if (text.starts_with(blank)) return blank.size();
    }
    return 0;
}

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

}  // namespace

std::string_view trimBlanks(std::string_view text) {
    while (std::size_t length = blankPrefixLength(text)) text.remove_prefix(length);
    while (std::size_t length = blankSuffixLength(text)) text.remove_suffix(length);
    return text;
}

std::vector<std::string_view> exclusionLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = std::find_if(text.begin(), text.end(), isLineBreak);
        const auto length = static_cast<std::size_t>(end - text.begin());
        std::string_view line = trimBlanks(text.substr(0, length));
        if (!line.empty()) lines.push_back(line);
        // Drops the line and its break. The last line may have no break, and then length + 1 would
        // pass the end, so it is capped. For "A\r\nB" the line feed after the carriage return
        // yields an empty line, which is not kept, leaving "A" and "B".
        text.remove_prefix(std::min(length + 1, text.size()));
    }
    return lines;
}

std::vector<std::string> exclusionsFromText(std::string_view text) {
    std::vector<std::string> identifiers;
    std::unordered_set<std::string_view> seen;
    for (std::string_view line : exclusionLines(text)) {
        if (line.starts_with('#')) continue;
        // The insert succeeds only for a first occurrence, so "B\nA\nB" gives B, A.
        if (seen.insert(line).second) identifiers.emplace_back(line);
    }
    return identifiers;
}

std::string exclusionText(const std::vector<std::string>& identifiers) {
    std::string text;
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        if (i > 0) text += '\n';
        text += identifiers[i];
    }
    return text;
}

std::optional<std::string> exclusionTextAdding(std::string_view text, std::string_view identifier) {
    const auto lines = exclusionLines(text);
    // Lines are compared whole, so "#X" does not count as holding "X".
    if (std::find(lines.begin(), lines.end(), identifier) != lines.end()) return std::nullopt;
    std::string result(text);
    if (!result.empty() && !isLineBreak(result.back())) result += '\n';
    result += identifier;
    return result;
}

}  // namespace tolva::app
