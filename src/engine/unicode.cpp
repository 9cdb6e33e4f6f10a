/*
 * Encodes single characters as UTF-8, lower-cases text and tests character classes. Text that is
 * all ASCII takes a short path without ICU or decoding; other UTF-8 text is decoded to UTF-32,
 * lowered through ICU's UTF-16 functions and encoded again.
 */
#include "engine/unicode.h"

#include <algorithm>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace tolva::engine::unicode {
namespace {

bool all_ascii(std::string_view bytes) {
    // Where char is signed, bytes from 0x80 up are negative and would pass without the cast. Empty
    // text counts as ASCII.
    return std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
}

bool all_ascii(std::u32string_view chars) {
    return std::all_of(chars.begin(), chars.end(), [](char32_t c) { return c < 0x80; });
}

}  // namespace

// Writes 1 to 4 bytes without a terminator and returns how many, so `out` needs room for 4. U+3105
// takes the third branch and becomes E3 84 85.
std::size_t encode_utf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

std::u32string to_lower(std::u32string_view chars) {
    if (all_ascii(chars)) {
        std::u32string out(chars);
        for (char32_t& c : out) {
            if (is_ascii_upper(c)) c += U'a' - U'A';
        }
        return out;
    }
    // ICU works on UTF-16; final sigma and the other context rules need the whole string.
    std::vector<UChar> utf16;
    utf16.reserve(chars.size() * 2);
    for (char32_t c : chars) {
        if (c > 0xFFFF) {
            utf16.push_back(U16_LEAD(c));
            utf16.push_back(U16_TRAIL(c));
        } else {
            utf16.push_back(static_cast<UChar>(c));
        }
    }
    std::vector<UChar> lowered(utf16.size() * 3 + 4);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()), utf16.data(),
                                  static_cast<int32_t>(utf16.size()), "", &status);
    // On overflow ICU returns the length it needs. The status must be reset before the retry,
    // since ICU functions do nothing when given a failed one.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        lowered.resize(static_cast<std::size_t>(length));
        status = U_ZERO_ERROR;
        length = u_strToLower(lowered.data(), length, utf16.data(), static_cast<int32_t>(utf16.size()), "", &status);
    }
    // On failure the text comes back unchanged.
    if (U_FAILURE(status)) return std::u32string(chars);
    std::u32string out;
    out.reserve(static_cast<std::size_t>(length));
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // Joins a surrogate pair into one character and moves `i` past one or two units.
        U16_NEXT(lowered.data(), i, length, c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

std::string to_lower(std::string_view utf8) {
    if (all_ascii(utf8)) {
        std::string out(utf8);
        for (char& b : out) {
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        }
        return out;
    }
    return encode(to_lower(decode(utf8)));
}

bool contains_bopomofo_mark(std::string_view utf8) {
    // Every mark is outside ASCII; skip the decode for plain ASCII text.
    if (all_ascii(utf8)) return false;
    const std::u32string chars = decode(utf8);
    return std::any_of(chars.begin(), chars.end(), is_bopomofo_mark);
}

bool is_ideograph(char32_t c) {
    // Both ends of each range count. U+4DC0 to U+4DFF lie between the first two ranges and give
    // false.
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2A6DF) || (c >= 0x2A700 && c <= 0x2B73F) || (c >= 0x2B740 && c <= 0x2CEAF);
}

}  // namespace tolva::engine::unicode
