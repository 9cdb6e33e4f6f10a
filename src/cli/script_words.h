#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Reading the words of a scenario-script line as values.
namespace tolva::cli {

// The whole word as a decimal number; nothing when any character is left over.
std::optional<double> parseNumber(std::string_view word);
std::optional<std::int64_t> parseInteger(std::string_view word);

}  // namespace tolva::cli
