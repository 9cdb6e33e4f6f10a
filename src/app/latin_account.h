#pragma once

#include <string_view>

namespace tolva::app {

// Whether a buffer that an idle pause did not convert looks like an account
// name: after trimming whitespace, 1 to 16 characters, no tone key (3, 4, 6,
// 7), no space, and only letters, marks and digits of any script and . _ - @.
bool looksLikeLatinAccount(std::string_view text);

}  // namespace tolva::app
