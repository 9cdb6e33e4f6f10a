/*
 * Decides whether a typed token stays as it is, trying plain character tests first and the English
 * word list last. The first rule that matches protects the token. One that reaches the end with a
 * lowercase letter depends on the word test alone, and one without needs a digit.
 * Engine::is_protected runs the same rules with the engine's own list.
 */
#include "engine/protection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/unicode.h"

namespace tolva::engine {
namespace {

using unicode::is_ascii_digit;
using unicode::is_ascii_letter;
using unicode::is_ascii_lower;
using unicode::is_ascii_upper;

constexpr std::u32string_view code_characters = U"_={}[]\"`\\|&*#$%@^~";
// Matched whole, because a lone colon or slash does not protect a token.
constexpr std::u32string_view code_sequences[] = {U"://", U"::", U"->", U"=>"};
constexpr std::u32string_view word_splitters = U"-.'\u2019/";

bool is_word_splitter(char32_t c) { return word_splitters.find(c) != std::u32string_view::npos; }

template <typename Predicate>
bool contains_if(std::u32string_view text, Predicate predicate) {
    return std::any_of(text.begin(), text.end(), predicate);
}

bool is_ascii_alphanumeric(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c); }

// Checks one word-test part: all a–z, and listed with at least `min_letters` letters.
bool is_listed_part(std::u32string_view part, std::size_t min_letters, const WordHashSet& english) {
    if (part.size() < min_letters) return false;
    std::string word;
    word.reserve(part.size());
    // is_english_word_token has already checked that the part is all a–z, so narrowing to char
    // keeps each value.
    for (char32_t c : part) word.push_back(static_cast<char>(c));
    return english.contains(std::string_view(word));
}

}  // namespace

bool is_english_word_token(std::u32string_view token, const WordHashSet& english) {
    auto first = std::find_if(token.begin(), token.end(), is_ascii_alphanumeric);
    // base() turns the reverse hit into one past the last letter or digit. With no such character,
    // first is the end and last the beginning, so the next test rejects the token, as it does an
    // empty one.
    auto last = std::find_if(token.rbegin(), token.rend(), is_ascii_alphanumeric).base();
    if (first >= last) return false;
    const std::u32string_view core(first, last);

    std::vector<std::u32string_view> parts;
    std::size_t start = 0;
    // The extra pass at core.size() closes the final part; adjacent splitters yield no empty
    // parts.
    for (std::size_t i = 0; i <= core.size(); ++i) {
        if (i == core.size() || is_word_splitter(core[i])) {
            if (i > start) parts.push_back(core.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.empty()) return false;
    for (std::u32string_view part : parts) {
        if (!std::all_of(part.begin(), part.end(), is_ascii_lower)) return false;
    }
    if (parts.size() == 1) return is_listed_part(parts.front(), 2, english);
    // "e-mail" passes if "mail" is listed, while "to-do" fails because both parts are under three
    // letters.
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::u32string_view part) { return is_listed_part(part, 3, english); });
}

bool is_protected_token(std::u32string_view token, const WordHashSet& english) {
    if (contains_if(token, is_ascii_upper)) return true;
    if (token.starts_with(U"--")) return true;
    if (token.size() >= 2 && token[0] == U'-' && is_ascii_lower(token[1])) return true;
    if (contains_if(token, [](char32_t c) { return code_characters.find(c) != std::u32string_view::npos; })) {
        return true;
    }
    if (std::any_of(std::begin(code_sequences), std::end(code_sequences),
                    [&](std::u32string_view sequence) { return token.find(sequence) != std::u32string_view::npos; })) {
        return true;
    }
    // Must precede the word test, which would reject "0x1f" for its digits. An uppercase X was
    // caught by the first rule.
    if (token.starts_with(U"0x")) return true;
    const bool has_lower = contains_if(token, is_ascii_lower);
    // Digits do not help here: "mp3" fails the word test and is not protected, whereas "3.14" has
    // no letters and passes below.
    if (has_lower) return is_english_word_token(token, english);
    return contains_if(token, is_ascii_digit);
}

bool Engine::is_protected(std::u32string_view token) const { return is_protected_token(token, english); }

}  // namespace tolva::engine
