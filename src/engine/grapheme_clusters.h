#pragma once

#include <string_view>

// Applications delete one user-perceived character (extended grapheme
// cluster) per Delete press, while every count the session hands out is in
// scalar values. The two agree only for text checked here.
namespace tolva::engine::unicode {

// True when every extended grapheme cluster of the text is a single scalar
// value and the first scalar cannot join a character that stands before the
// text (a combining mark, a joiner, an emoji modifier, a regional indicator, a
// Hangul vowel or final). Such text takes exactly one Delete press per scalar
// wherever it was typed. The empty text qualifies.
bool is_one_scalar_per_character(std::string_view utf8);

}  // namespace tolva::engine::unicode
