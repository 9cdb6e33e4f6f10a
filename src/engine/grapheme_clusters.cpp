#include "engine/grapheme_clusters.h"

#include <cstdint>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include "engine/unicode.h"

namespace tolva::engine::unicode {
namespace {

// Creating a character break iterator loads its rules; one per thread is kept.
icu::BreakIterator* character_breaks() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

// Scalars whose cluster-break class lets them continue the cluster of the
// character before them.
bool may_join_the_character_before(UChar32 c) {
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
        case U_GCB_EXTEND:
        case U_GCB_ZWJ:
        case U_GCB_SPACING_MARK:
        case U_GCB_REGIONAL_INDICATOR:
        case U_GCB_E_MODIFIER:
        case U_GCB_LF:
        case U_GCB_V:
        case U_GCB_T:
        case U_GCB_LV:
        case U_GCB_LVT: return true;
        default: return false;
    }
}

}  // namespace

bool is_one_scalar_per_character(std::string_view utf8) {
    if (utf8.empty()) return true;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t next = 0;
    UChar32 first = 0;
    U8_NEXT(bytes, next, length, first);
    if (first < 0 || may_join_the_character_before(first)) return false;

    icu::BreakIterator* breaks = character_breaks();
    if (breaks == nullptr) return false;  // cannot tell: treat as unsafe
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<std::int64_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return false;
    breaks->setText(text, status);
    std::size_t clusters = 0;
    if (U_SUCCESS(status)) {
        breaks->first();
        while (breaks->next() != icu::BreakIterator::DONE) ++clusters;
    }
    // The iterator keeps a clone of the text; the original can go now.
    utext_close(text);
    return U_SUCCESS(status) && clusters == scalar_count(utf8);
}

}  // namespace tolva::engine::unicode
