/*
 * Hands the text unchanged to the util rule and returns its verdict.
 */
#include "app/monitor/latin_account.h"

#include "util/latin_account.h"

namespace tolva::app {

bool looksLikeLatinAccount(std::string_view text) { return util::looks_like_latin_account(text); }

}  // namespace tolva::app
