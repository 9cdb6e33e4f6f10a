#pragma once

#include <string>

// Taking ownership of strings returned by the C interface.
namespace tolva::facade_detail {

// Copies a returned C string and releases it with tolva_string_free; null
// gives the empty string.
std::string take_string(char* text);

}  // namespace tolva::facade_detail
