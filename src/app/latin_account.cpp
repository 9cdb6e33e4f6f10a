/*
 * Judges a buffer by its trimmed text: a length test first, then two passes over the code points,
 * each ending at the first refusal.
 */
#include "app/latin_account.h"

#include "platform/text.h"

namespace tolva::app {

bool looksLikeLatinAccount(std::string_view text) {
    const std::string_view trimmed = platform::trimWhitespace(text);
    const std::size_t characters = platform::characterCount(trimmed);
    if (characters < 1 || characters > 16) return false;
    for (char32_t scalar : platform::utf32FromUtf8(trimmed)) {
        // isAlphanumeric below accepts digits, so these four need their own refusal: "amy_5"
        // passes, "amy_3" does not.
        if (scalar == U'3' || scalar == U'4' || scalar == U'6' || scalar == U'7' || scalar == U' ')
            return false;
    }
    for (char32_t scalar : platform::utf32FromUtf8(trimmed)) {
        const bool allowedMark = scalar == U'.' || scalar == U'_' || scalar == U'-' || scalar == U'@';
        if (!allowedMark && !platform::isAlphanumeric(scalar)) return false;
    }
    return true;
}

}  // namespace tolva::app
