#pragma once

#include <string_view>

// The resource texts compiled into the executable. Each is empty when the file
// was absent at build time.
namespace tolva::resources {

std::string_view embedded_lexicon();
std::string_view embedded_detector();
std::string_view embedded_english();

// Gives the memory pages holding the texts back to the system after they
// have been read (the engine keeps copies of what it needs). The texts stay
// readable: a later read brings the pages back.
void release_embedded_texts();

}  // namespace tolva::resources
