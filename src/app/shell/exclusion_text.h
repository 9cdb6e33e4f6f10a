#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text form of the exclusion list as the user edits it: one bundle identifier per line.
// Lines end at a line feed; a carriage return (alone, or before a line feed as in pasted CR LF
// text) ends a line too, so it never becomes part of an identifier. Blanks around an identifier
// do not count: the tab and the space separators of Unicode (category Zs), among them the
// no-break space and the ideographic space U+3000. Line breaks are not blanks.
namespace tolva::app {

// The text without blanks at either end.
std::string_view trimBlanks(std::string_view text);

// The lines of the text, blanks trimmed, empty lines (before or after trimming) dropped.
std::vector<std::string_view> exclusionLines(std::string_view text);

// The list to store for an edited text: its lines without the ones that begin with "#", each
// identifier once, in the order of first occurrence; case matters.
std::vector<std::string> exclusionsFromText(std::string_view text);

// The stored list as the editor shows it: joined with line feeds, none after the last entry.
std::string exclusionText(const std::vector<std::string>& identifiers);

// The text with the identifier added as a new last line, or nothing when a line already holds it.
// No blank line is made: a text that already ends with a line break gets no second one.
std::optional<std::string> exclusionTextAdding(std::string_view text, std::string_view identifier);

}  // namespace tolva::app
