#pragma once

#include <string_view>

namespace tolva::util {

// The one rule for "looks like an account name", which an idle pause never converts: after trimming
// White_Space, 1 to 16 characters, each an ASCII letter or digit or one of . _ - @, and none of the
// Zhuyin tone keys 3 4 6 7.
bool looks_like_latin_account(std::string_view text);

}  // namespace tolva::util
