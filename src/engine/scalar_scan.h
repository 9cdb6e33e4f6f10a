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
        if (bytes[i] < 0x80) {
            visit(static_cast<char32_t>(bytes[i++]));
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        visit(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
}

}  // namespace tolva::engine
