#pragma once

#include <string_view>

// The resource texts compiled into the executable. Each is empty when the file
// was absent at build time.
namespace tolva::resources {

std::string_view embedded_lexicon();
std::string_view embedded_detector();
std::string_view embedded_english();

}  // namespace tolva::resources
