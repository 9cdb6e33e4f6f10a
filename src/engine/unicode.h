#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/unicode.h"

// UTF-8 text as Unicode scalar values, and the character classes the engine
// tests. Every position and length in the engine counts scalar values.
namespace tolva::engine::unicode {

// Decoding, encoding, counting and White_Space are shared with the platform layer.
using util::unicode::append_utf8;
using util::unicode::decode;
using util::unicode::encode;
using util::unicode::is_valid_utf8;
using util::unicode::is_white_space;
using util::unicode::scalar_count;
using util::unicode::trim_white_space;

// Writes the UTF-8 of `c` (as append_utf8 does) to `out`, which has room for
// four bytes, and returns how many bytes it wrote.
std::size_t encode_utf8(char32_t c, char* out);

// Full Unicode lower-case mapping (root locale): İ becomes two scalars, a
// word-final Σ becomes ς.
std::u32string to_lower(std::u32string_view chars);
std::string to_lower(std::string_view utf8);

// Bopomofo letters (U+3100–U+312F, U+31A0–U+31BF) and the four tone marks
// ˇ ˊ ˋ ˙ (U+02C7, U+02CA, U+02CB, U+02D9).
constexpr bool is_bopomofo_mark(char32_t c) {
    return (c >= 0x3100 && c <= 0x312F) || (c >= 0x31A0 && c <= 0x31BF) || c == 0x02C7 || c == 0x02CA || c == 0x02CB ||
           c == 0x02D9;
}
bool contains_bopomofo_mark(std::string_view utf8);

// CJK unified ideographs: the basic block, extension A, the compatibility
// block and extensions B to E.
bool is_ideograph(char32_t c);

constexpr bool is_ascii_lower(char32_t c) { return c >= U'a' && c <= U'z'; }
constexpr bool is_ascii_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }
constexpr bool is_ascii_letter(char32_t c) { return is_ascii_lower(c) || is_ascii_upper(c); }
constexpr bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace tolva::engine::unicode
