/*
 * Answers three lookups from two constant tables: character to key, key to text, and name to key.
 * Printable characters are in one table with their plain and shifted forms; named keys are in the
 * other with a single text that Shift does not change. Each lookup scans from the start and takes
 * the first match, and an unknown input gives an empty result. For a character the layout has,
 * passing the stroke from strokeFor to textOf gives the same character back.
 */
#include "sim/us_keyboard.h"

#include <array>

#include "sim/key_codes.h"

namespace tolva::sim::UsKeyboard {
namespace {

// Both characters are ASCII, so widening them to char16_t or char32_t keeps their value.
struct CharacterKey {
    std::uint16_t keyCode;
    char plain;
    char shifted;
};

// Entries are found by their keyCode field, not by position, so gaps in the codes and the order of
// the rows do no harm. A code must appear only once, or textOf would never reach the second row.
constexpr std::array kCharacterKeys = {
    CharacterKey{0, 'a', 'A'},   CharacterKey{1, 's', 'S'},   CharacterKey{2, 'd', 'D'},  CharacterKey{3, 'f', 'F'},
    CharacterKey{4, 'h', 'H'},   CharacterKey{5, 'g', 'G'},   CharacterKey{6, 'z', 'Z'},  CharacterKey{7, 'x', 'X'},
    CharacterKey{8, 'c', 'C'},   CharacterKey{9, 'v', 'V'},   CharacterKey{11, 'b', 'B'}, CharacterKey{12, 'q', 'Q'},
    CharacterKey{13, 'w', 'W'},  CharacterKey{14, 'e', 'E'},  CharacterKey{15, 'r', 'R'}, CharacterKey{16, 'y', 'Y'},
    CharacterKey{17, 't', 'T'},  CharacterKey{18, '1', '!'},  CharacterKey{19, '2', '@'}, CharacterKey{20, '3', '#'},
    CharacterKey{21, '4', '$'},  CharacterKey{22, '6', '^'},  CharacterKey{23, '5', '%'}, CharacterKey{24, '=', '+'},
    CharacterKey{25, '9', '('},  CharacterKey{26, '7', '&'},  CharacterKey{27, '-', '_'}, CharacterKey{28, '8', '*'},
    CharacterKey{29, '0', ')'},  CharacterKey{30, ']', '}'},  CharacterKey{31, 'o', 'O'}, CharacterKey{32, 'u', 'U'},
    CharacterKey{33, '[', '{'},  CharacterKey{34, 'i', 'I'},  CharacterKey{35, 'p', 'P'}, CharacterKey{37, 'l', 'L'},
    CharacterKey{38, 'j', 'J'},  CharacterKey{39, '\'', '"'}, CharacterKey{40, 'k', 'K'}, CharacterKey{41, ';', ':'},
    CharacterKey{42, '\\', '|'}, CharacterKey{43, ',', '<'},  CharacterKey{44, '/', '?'}, CharacterKey{45, 'n', 'N'},
    CharacterKey{46, 'm', 'M'},  CharacterKey{47, '.', '>'},  CharacterKey{50, '`', '~'}, CharacterKey{49, ' ', ' '},
};

// One UTF-16 unit is enough for the text: the function-key characters used here, from 0xF700 up,
// lie outside the surrogate range.
struct SpecialKey {
    std::string_view name;
    std::uint16_t keyCode;
    char16_t text;  // 0: none
};

// Control characters and the desktop's private-use function-key characters.
constexpr std::array kSpecialKeys = {
    SpecialKey{"space", KeyCode::space, u' '},
    SpecialKey{"return", KeyCode::returnKey, u'\r'},
    SpecialKey{"enter", KeyCode::keypadEnter, u'\x03'},
    SpecialKey{"delete", KeyCode::deleteKey, u'\x7f'},
    SpecialKey{"tab", KeyCode::tab, u'\t'},
    SpecialKey{"escape", KeyCode::escape, u'\x1b'},
    SpecialKey{"up", KeyCode::upArrow, u'\xF700'},
    SpecialKey{"down", KeyCode::downArrow, u'\xF701'},
    SpecialKey{"left", KeyCode::leftArrow, u'\xF702'},
    SpecialKey{"right", KeyCode::rightArrow, u'\xF703'},
    SpecialKey{"f1", KeyCode::f1, u'\xF704'},
    SpecialKey{"forwarddelete", KeyCode::forwardDelete, u'\xF728'},
    SpecialKey{"home", KeyCode::home, u'\xF729'},
    SpecialKey{"end", KeyCode::end, u'\xF72B'},
    SpecialKey{"pageup", KeyCode::pageUp, u'\xF72C'},
    SpecialKey{"pagedown", KeyCode::pageDown, u'\xF72D'},
};

}  // namespace

// Searches the printable table only, so a carriage return or tab gives nothing although a named
// key carries it. For example, '!' gives key 18 with Shift and '1' gives key 18 without.
std::optional<Stroke> strokeFor(char32_t character) {
    for (const CharacterKey& key : kCharacterKeys) {
        // The plain form is tested first, so space, which is the same in both forms, needs no
        // Shift.
        if (static_cast<char32_t>(key.plain) == character) return Stroke{key.keyCode, false};
        if (static_cast<char32_t>(key.shifted) == character) return Stroke{key.keyCode, true};
    }
    return std::nullopt;
}

std::u16string textOf(std::uint16_t keyCode, bool shift) {
    for (const CharacterKey& key : kCharacterKeys) {
        // Key 44 gives "/" without Shift and "?" with it.
        if (key.keyCode == keyCode) return std::u16string(1, static_cast<char16_t>(shift ? key.shifted : key.plain));
    }
    for (const SpecialKey& key : kSpecialKeys) {
        // Shift is ignored here: the up arrow carries 0xF700 either way.
        if (key.keyCode == keyCode) return std::u16string(1, key.text);
    }
    return {};
}

// The match is exact and case-sensitive: "tab" is found, "Tab" is not. "delete" is the key that
// carries 0x7F, while "forwarddelete" is a separate key; "return" and "enter" are likewise two
// keys.
std::optional<std::uint16_t> namedKey(std::string_view name) {
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.name == name) return key.keyCode;
    }
    return std::nullopt;
}

}  // namespace tolva::sim::UsKeyboard
