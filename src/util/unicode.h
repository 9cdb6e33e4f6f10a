#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 text as Unicode scalar values, and the White_Space property: what both the engine and the
// platform layer need.
namespace tolva::util::unicode {

// Decodes UTF-8. Each malformed sequence (the longest prefix of a valid sequence, or one bad byte)
// becomes one U+FFFD.
std::u32string decode(std::string_view utf8);
std::string encode(std::u32string_view chars);
void append_utf8(std::string& out, char32_t c);

bool is_valid_utf8(std::string_view bytes);
// Counts lead bytes: exact for valid UTF-8.
std::size_t scalar_count(std::string_view utf8);

// The Unicode White_Space property.
bool is_white_space(char32_t c);
// Strips leading and trailing White_Space characters.
std::u32string_view trim_white_space(std::u32string_view chars);

}  // namespace tolva::util::unicode
