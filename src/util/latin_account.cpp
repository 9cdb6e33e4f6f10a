/*
 * Decodes the text, trims it and tests each remaining character, so length is counted in
 * characters and not in bytes.
 */
#include "util/latin_account.h"

#include <algorithm>
#include <string>

#include "util/unicode.h"

namespace tolva::util {

bool looks_like_latin_account(std::string_view text) {
    const std::u32string chars = unicode::decode(text);
    const std::u32string_view t = unicode::trim_white_space(chars);
    if (t.empty() || t.size() > 16) return false;
    return std::all_of(t.begin(), t.end(), [](char32_t c) {
        // Digits are allowed below, so the tone keys need a veto of their own: "ann5" passes,
        // "ann3" does not.
        const bool tone_key = c == U'3' || c == U'4' || c == U'6' || c == U'7';
        const bool letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
        const bool digit = c >= U'0' && c <= U'9';
        const bool allowed = letter || digit || c == U'-' || c == U'.' || c == U'_' || c == U'@';
        return allowed && !tone_key;  // U+0020 is not among the allowed characters
    });
}

}  // namespace tolva::util
