#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The 41 keys of the standard Zhuyin layout on a US keyboard, which keys
// touch each other, and the test for an accidental extra keystroke.
namespace tolva::engine {

// True exactly for a–z, 0–9 and , - . / ;
constexpr bool is_key(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U',' || c == U'-' || c == U'.' || c == U'/' ||
           c == U';';
}

// The keys touching k on a staggered QWERTY keyboard that are themselves
// Zhuyin keys: row above, own row, row below, left to right. Empty for any
// character that is not a key.
std::u32string_view neighbours(char32_t k);

bool are_neighbours(char32_t a, char32_t b);

// Whether chars[i] looks like an accidental keystroke: it repeats the key
// before it, or touches the key before or after it. `i` must be valid.
bool stray_key(std::span<const char32_t> chars, std::size_t i);

}  // namespace tolva::engine
