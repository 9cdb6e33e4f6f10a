#pragma once

#include <string_view>

#include "engine/string_hash.h"

namespace tolva::engine {

// The English word set of a word list: one word per line, trimmed of White_Space,
// A-Z lower-cased; blank lines and lines starting with # skipped.
StringSet english_word_set(std::string_view list);

}  // namespace tolva::engine
