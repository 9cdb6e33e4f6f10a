#pragma once

#include <cstdint>
#include <string_view>

#include <unicode/utf8.h>

// Visits the scalar values of UTF-8 text without allocating, decoding exactly
// as unicode::decode does (a malformed sequence becomes U+FFFD).
namespace tolva::engine {

template <typename Visit>
void for_each_scalar(std::string_view utf8, Visit&& visit) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            visit(static_cast<char32_t>(lead));
            ++i;
            continue;
        }
        // Three bytes whose lead allows any continuation bytes (most of the
        // lexicon's Han characters): what U8_NEXT would decode, without its checks.
        if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && length - i >= 3 && (bytes[i + 1] & 0xC0) == 0x80 &&
            (bytes[i + 2] & 0xC0) == 0x80) {
            visit(static_cast<char32_t>((lead & 0x0Fu) << 12 | (bytes[i + 1] & 0x3Fu) << 6 | (bytes[i + 2] & 0x3Fu)));
            i += 3;
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        visit(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
}

}  // namespace tolva::engine
