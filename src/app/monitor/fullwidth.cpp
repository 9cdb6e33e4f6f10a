/*
 * Maps full-width letters and digits to ASCII in UTF-16 or UTF-8 text, and throttles the input
 * source switch that may follow. The UTF-8 overload converts to UTF-16 and relies on the other
 * one.
 */
#include "app/monitor/fullwidth.h"

#include "platform/text.h"

namespace tolva::app {

namespace {

// Example: 0xFF21 - 0xFEE0 = 0x41, which is "A".
constexpr char16_t kFullwidthOffset = 0xFEE0;

bool isFullwidthAlphanumeric(char16_t unit) {
    return (unit >= 0xFF10 && unit <= 0xFF19) || (unit >= 0xFF21 && unit <= 0xFF3A) ||
           (unit >= 0xFF41 && unit <= 0xFF5A);
}

}  // namespace

char16_t halfwidthAlphanumeric(char16_t unit) {
    return isFullwidthAlphanumeric(unit) ? static_cast<char16_t>(unit - kFullwidthOffset) : unit;
}

std::optional<std::u16string> collapsedFullwidthAlphanumerics(std::u16string_view text) {
    std::optional<std::u16string> collapsed;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isFullwidthAlphanumeric(text[i])) continue;
        // The copy is made at the first match, so an empty result means nothing changed.
        if (!collapsed) collapsed.emplace(text);
        (*collapsed)[i] = halfwidthAlphanumeric(text[i]);
    }
    return collapsed;
}

std::optional<std::string> collapsedFullwidthAlphanumerics(std::string_view utf8) {
    // Every full-width letter and digit starts with the byte 0xEF in UTF-8.
    if (utf8.find('\xEF') == std::string_view::npos) return std::nullopt;
    // Full-width punctuation can begin with 0xEF too, so the scan still decides.
    const auto collapsed = collapsedFullwidthAlphanumerics(platform::utf16FromUtf8(utf8));
    if (!collapsed) return std::nullopt;
    return platform::utf8FromUtf16(*collapsed);
}

bool claimFullwidthReengage(double& lastReengageAt, double now) {
    // With the last claim at 10.0, 10.5 is refused and 11.0 is granted.
    if (!(now - lastReengageAt > kFullwidthReengageIntervalSeconds)) return false;
    lastReengageAt = now;
    return true;
}

}  // namespace tolva::app
