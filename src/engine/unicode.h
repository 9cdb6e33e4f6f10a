#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 text as Unicode scalar values, and the character classes the engine
// tests. Every position and length in the engine counts scalar values.
namespace tolva::engine::unicode {

// Decodes UTF-8. Each malformed sequence (the longest prefix of a valid
// sequence, or one bad byte) becomes one U+FFFD.
std::u32string decode(std::string_view utf8);
std::string encode(std::u32string_view chars);
void append_utf8(std::string& out, char32_t c);

bool is_valid_utf8(std::string_view bytes);
std::size_t scalar_count(std::string_view utf8);

// Full Unicode lower-case mapping (root locale): İ becomes two scalars, a
// word-final Σ becomes ς.
std::u32string to_lower(std::u32string_view chars);
std::string to_lower(std::string_view utf8);

// The Unicode White_Space property.
bool is_white_space(char32_t c);

// Bopomofo letters (U+3100–U+312F, U+31A0–U+31BF) and the four tone marks
// ˇ ˊ ˋ ˙ (U+02C7, U+02CA, U+02CB, U+02D9).
constexpr bool is_bopomofo_mark(char32_t c) {
    return (c >= 0x3100 && c <= 0x312F) || (c >= 0x31A0 && c <= 0x31BF) || c == 0x02C7 || c == 0x02CA ||
           c == 0x02CB || c == 0x02D9;
}
bool contains_bopomofo_mark(std::string_view utf8);

// CJK unified ideographs: the basic block, extension A, the compatibility
// block and extensions B to E.
bool is_ideograph(char32_t c);

constexpr bool is_ascii_lower(char32_t c) { return c >= U'a' && c <= U'z'; }
constexpr bool is_ascii_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }
constexpr bool is_ascii_letter(char32_t c) { return is_ascii_lower(c) || is_ascii_upper(c); }
constexpr bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Strips leading and trailing White_Space characters.
std::u32string_view trim_white_space(std::u32string_view chars);

}  // namespace tolva::engine::unicode
