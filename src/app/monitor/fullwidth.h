#pragma once

#include <optional>
#include <string>
#include <string_view>

// Full-width Latin letters and digits, as some input methods type them, turned back into ASCII.
namespace tolva::app {

// U+FF10-FF19, U+FF21-FF3A and U+FF41-FF5A become "0"-"9", "A"-"Z" and "a"-"z"; every other unit,
// full-width punctuation and the ideographic space included, is returned unchanged.
char16_t halfwidthAlphanumeric(char16_t unit);

// The text with every full-width letter and digit made ASCII, or nothing when there was none.
// Works on UTF-16 units: all mapped characters lie in the Basic Multilingual Plane, so surrogate
// pairs (and stray surrogates) pass through untouched.
std::optional<std::u16string> collapsedFullwidthAlphanumerics(std::u16string_view text);
// The same for UTF-8 text.
std::optional<std::string> collapsedFullwidthAlphanumerics(std::string_view utf8);

// Re-engaging the input source after a full-width rewrite happens at most once per this interval,
// shared by every place that rewrites.
inline constexpr double kFullwidthReengageIntervalSeconds = 0.8;

// True when more than the interval has passed since lastReengageAt (uptime seconds, 0 before the
// first); lastReengageAt then becomes now. False leaves it unchanged.
bool claimFullwidthReengage(double& lastReengageAt, double now);

}  // namespace tolva::app
