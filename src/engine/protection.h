#pragma once

#include <string_view>

#include "engine/word_hash_set.h"

// Which typed tokens are never converted: English words, options, code,
// addresses and numbers.
namespace tolva::engine {

// True when the token, stripped of leading and trailing characters that are
// not ASCII letters or digits and split at - . ' ’ /, is an English word: a
// single part of at least 2 letters that is listed, or several parts of which
// one with at least 3 letters is listed. Every part must be all a–z.
bool is_english_word_token(std::u32string_view token, const WordHashSet& english);

// The eight protection rules, with `english` as the word list for the word test.
bool is_protected_token(std::u32string_view token, const WordHashSet& english);

}  // namespace tolva::engine
