#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The desktop's text services: the conversions between the UTF-8 the
// application keeps and the UTF-16 units events carry, user-perceived
// characters (extended grapheme clusters) and the character classes used.
// Ill-formed input reads as U+FFFD.
namespace tolva::platform {

std::u16string utf16FromUtf8(std::string_view utf8);
std::string utf8FromUtf16(std::u16string_view utf16);
std::u32string utf32FromUtf8(std::string_view utf8);

// The extended grapheme clusters of a text, in order, as views into it.
std::vector<std::string_view> graphemeClusters(std::string_view utf8);
std::vector<std::u16string_view> graphemeClusters(std::u16string_view utf16);

// The number of user-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view utf8);

// Letters, marks and numbers of any script (general categories L, M and N).
bool isAlphanumeric(char32_t scalar);

// Unicode White_Space.
bool isWhitespace(char32_t scalar);

// The text without White_Space at either end.
std::string_view trimWhitespace(std::string_view utf8);

}  // namespace tolva::platform
