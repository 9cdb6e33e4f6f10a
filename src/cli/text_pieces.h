#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Long texts for `tolva convert`: one search over a run holds some kilobytes
// per character, so a long line is converted piece by piece.
namespace tolva::cli {

// The most characters convert gives to one search.
constexpr std::size_t kConvertPieceCharacters = 2000;

// Cuts a valid UTF-8 text into pieces of at most `max_characters` characters
// (a text that fits is one piece). A piece that is not the last ends after
// its last character that is not a Zhuyin key (a space, punctuation, a
// Chinese character, ...), or, when it has none, holds exactly
// `max_characters` characters.
std::vector<std::string_view> long_text_pieces(std::string_view text, std::size_t max_characters);

}  // namespace tolva::cli
