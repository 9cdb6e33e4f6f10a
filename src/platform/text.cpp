/*
 * Converts text between UTF-8 and UTF-16, cuts it into grapheme clusters, and classifies and trims
 * characters, largely with ICU. The cluster functions open a UText over the caller's memory, let
 * forEachCluster walk it, then close it. The walk uses one break iterator per thread, the only
 * state kept here, so a callback must not start another walk on the same thread. ICU failures are
 * not reported to the caller; the functions fall back to a coarser result instead.
 */
#include "platform/text.h"

#include <cstdint>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include "util/unicode.h"

namespace tolva::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Creating a character break iterator loads rules; one per thread is kept.
icu::BreakIterator* characterBreaks() {
    // The initializer runs once per thread, so a failed creation is kept as well: that thread gets
    // null from then on, and forEachCluster has to cope with it.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

// Calls `piece(start, end)` for each cluster of the text held by `text`.
template <typename Piece>
void forEachCluster(UText* text, std::size_t length, Piece piece) {
    icu::BreakIterator* breaks = characterBreaks();
    UErrorCode status = U_ZERO_ERROR;
    if (breaks != nullptr) breaks->setText(text, status);
    // Without a usable iterator the whole text counts as one piece, and an empty text as none, so
    // the pieces still cover the text.
    if (breaks == nullptr || U_FAILURE(status)) {
        if (length > 0) piece(std::size_t{0}, length);
        return;
    }
    // Boundaries are native UText offsets, bytes for UTF-8 and code units for UTF-16, so callers
    // can pass them straight to substr. On empty text next() gives DONE at once and no piece is
    // reported.
    std::int32_t start = breaks->first();
    for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
        piece(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
    }
}

}  // namespace

std::u16string utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: one to three bytes yield one unit and four bytes yield two.
    out.reserve(utf8.size());
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(utf8.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT reports an ill-formed sequence as a negative value but still moves i forward, so
        // the loop ends on any input.
        if (c < 0) c = kReplacement;
        if (c <= 0xFFFF) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // Beyond U+FFFF a surrogate pair is needed: U+1F600 becomes D83D DE00.
            out.push_back(static_cast<char16_t>(U16_LEAD(c)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
    return out;
}

std::string utf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    // The worst case is three bytes per unit; a surrogate pair takes four bytes for its two units.
    out.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // A pair is consumed as a whole, hence the extra increment. The bounds test comes before
        // the look at the next unit, so a lead at the very end falls through and becomes U+FFFD,
        // as does a lone trail.
        if (U16_IS_LEAD(c) && i + 1 < utf16.size() && U16_IS_TRAIL(utf16[i + 1])) {
            c = static_cast<char32_t>(U16_GET_SUPPLEMENTARY(c, utf16[i + 1]));
            ++i;
        } else if (U16_IS_SURROGATE(c)) {
            c = kReplacement;
        }
        char encoded[U8_MAX_LENGTH];
        std::int32_t length = 0;
        // The unsafe macro does not check its scalar; lone surrogates have already been replaced
        // above.
        U8_APPEND_UNSAFE(encoded, length, c);
        out.append(encoded, static_cast<std::size_t>(length));
    }
    return out;
}

std::u32string utf32FromUtf8(std::string_view utf8) { return util::unicode::decode(utf8); }

std::vector<std::string_view> graphemeClusters(std::string_view utf8) {
    std::vector<std::string_view> clusters;
    UErrorCode status = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    utext_openUTF8(&text, utf8.data(), static_cast<std::int64_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return utf8.empty() ? clusters : std::vector<std::string_view>{utf8};
    // The pieces are views into the argument, so they are valid only as long as the caller's text
    // is.
    forEachCluster(&text, utf8.size(),
                   [&](std::size_t start, std::size_t end) { clusters.push_back(utf8.substr(start, end - start)); });
    utext_close(&text);
    return clusters;
}

std::vector<std::u16string_view> graphemeClusters(std::u16string_view utf16) {
    std::vector<std::u16string_view> clusters;
    UErrorCode status = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    utext_openUChars(&text, utf16.data(), static_cast<std::int64_t>(utf16.size()), &status);
    if (U_FAILURE(status)) return utf16.empty() ? clusters : std::vector<std::u16string_view>{utf16};
    forEachCluster(&text, utf16.size(),
                   [&](std::size_t start, std::size_t end) { clusters.push_back(utf16.substr(start, end - start)); });
    utext_close(&text);
    return clusters;
}

std::size_t characterCount(std::string_view utf8) {
    // Printable ASCII without CR never joins into larger clusters: count bytes.
    bool simple = true;
    for (char c : utf8) {
        // CR is excluded because CR LF is a single cluster: "a\r\n" has three bytes but counts as
        // 2.
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') {
            simple = false;
            break;
        }
    }
    if (simple) return utf8.size();
    std::size_t count = 0;
    UErrorCode status = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    utext_openUTF8(&text, utf8.data(), static_cast<std::int64_t>(utf8.size()), &status);
    // Falls back to counting scalars, which can exceed the cluster count: "e" followed by U+0301
    // gives 2 here instead of 1.
    if (U_FAILURE(status)) return utf32FromUtf8(utf8).size();
    forEachCluster(&text, utf8.size(), [&](std::size_t, std::size_t) { ++count; });
    utext_close(&text);
    return count;
}

bool isAlphanumeric(char32_t scalar) {
    // The mask has one bit set, that of the scalar's general category, so a single AND tests all
    // three groups. "_" is punctuation and fails.
    const auto category = U_GET_GC_MASK(static_cast<UChar32>(scalar));
    return (category & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isWhitespace(char32_t scalar) { return util::unicode::is_white_space(scalar); }

std::string_view trimWhitespace(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // Ill-formed bytes count as content and stop the trimming; `start` moves only past a
        // complete whitespace scalar.
        if (c < 0 || !isWhitespace(static_cast<char32_t>(c))) break;
        start = next;
    }
    std::int32_t end = length;
    // For the bytes 20 61 E3 80 80 (space, "a", U+3000), start is 1 and end 5. The step back
    // reaches E3 at 2, the scalar decodes up to 5, and end becomes 2; "a" then stops the loop. If
    // all is whitespace, start already equals end and the result is empty.
    while (end > start) {
        // Step back over continuation bytes to the start of the last scalar.
        std::int32_t previous = end - 1;
        while (previous > start && end - previous < U8_MAX_LENGTH && U8_IS_TRAIL(bytes[previous])) --previous;
        std::int32_t next = previous;
        UChar32 c = 0;
        U8_NEXT(bytes, next, end, c);
        // The decoded scalar must finish exactly at `end`; otherwise stray continuation bytes
        // follow it and must be kept.
        if (c < 0 || next != end || !isWhitespace(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace tolva::platform
