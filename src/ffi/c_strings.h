#pragma once

#include <string>
#include <string_view>

// Strings crossing the C interface.
namespace tolva::ffi {

// A borrowed input string: null and invalid UTF-8 read as empty; text ends
// at the first NUL.
std::string_view read_text(const char* text);

// A new heap string for the caller, released with release_text. Text holding
// a NUL character comes back empty.
char* new_text(std::string_view text);
void release_text(char* text);

}  // namespace tolva::ffi
