/*
 * Turns a script word into a double or a signed 64-bit integer with std::from_chars, giving no
 * value on a malformed or out-of-range number.
 */
#include "cli/script_words.h"

#include <charconv>
#include <system_error>

namespace tolva::cli {

std::optional<double> parseNumber(std::string_view word) {
    double value = 0.0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // For "1.5s" parsing stops at the s, short of the end.
    if (result.ec != std::errc() || result.ptr != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseInteger(std::string_view word) {
    std::int64_t value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    if (result.ec != std::errc() || result.ptr != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace tolva::cli
