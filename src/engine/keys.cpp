/*
 * Holds the key adjacency as a fixed table, which are_neighbours() searches and stray_key()
 * applies to the characters on either side of a position. The table is symmetric: when a lists b,
 * b lists a. An edit to one row therefore needs the matching edit in the other.
 */
#include "engine/keys.h"

#include <algorithm>

namespace tolva::engine {

// The views point to string literals, so they stay valid for the whole run. Uppercase letters get
// an empty row.
std::u32string_view neighbours(char32_t k) {
    switch (k) {
        case U'1': return U"2q";
        case U'2': return U"13qw";
        case U'3': return U"24we";
        case U'4': return U"35er";
        case U'5': return U"46rt";
        case U'6': return U"57ty";
        case U'7': return U"68yu";
        case U'8': return U"79ui";
        case U'9': return U"80io";
        case U'0': return U"9-op";
        case U'-': return U"0p";
        case U'q': return U"12wa";
        case U'w': return U"23qeas";
        case U'e': return U"34wrsd";
        case U'r': return U"45etdf";
        case U't': return U"56ryfg";
        case U'y': return U"67tugh";
        case U'u': return U"78yihj";
        case U'i': return U"89uojk";
        case U'o': return U"90ipkl";
        case U'p': return U"0-ol;";
        case U'a': return U"qwsz";
        case U's': return U"weadzx";
        case U'd': return U"ersfxc";
        case U'f': return U"rtdgcv";
        case U'g': return U"tyfhvb";
        case U'h': return U"yugjbn";
        case U'j': return U"uihknm";
        case U'k': return U"iojlm,";
        case U'l': return U"opk;,.";
        case U';': return U"pl./";
        case U'z': return U"asx";
        case U'x': return U"sdzc";
        case U'c': return U"dfxv";
        case U'v': return U"fgcb";
        case U'b': return U"ghvn";
        case U'n': return U"hjbm";
        case U'm': return U"jkn,";
        case U',': return U"klm.";
        case U'.': return U"l;,/";
        case U'/': return U";.";
        default: return {};
    }
}

// False for a key and itself, as no row lists its own key; stray_key() tests repeats separately.
bool are_neighbours(char32_t a, char32_t b) {
    const std::u32string_view row = neighbours(a);
    return std::find(row.begin(), row.end(), b) != row.end();
}

// In "aa" only the second a counts as a repeat, but in "as" both characters are stray, since each
// touches the other. A character that is not a key is never stray and never makes its neighbour
// so.
bool stray_key(std::span<const char32_t> chars, std::size_t i) {
    const char32_t c = chars[i];
    if (!is_key(c)) return false;
    if (i > 0 && is_key(chars[i - 1])) {
        const char32_t previous = chars[i - 1];
        if (c == previous || are_neighbours(previous, c)) return true;
    }
    if (i + 1 < chars.size() && is_key(chars[i + 1]) && are_neighbours(chars[i + 1], c)) return true;
    return false;
}

}  // namespace tolva::engine
