#pragma once

#include <string_view>

namespace tolva::app {

// Whether a buffer that an idle pause did not convert looks like an account
// name, by the same rule the input session uses to leave it alone
// (util::looks_like_latin_account): the log then names the real reason.
bool looksLikeLatinAccount(std::string_view text);

}  // namespace tolva::app
