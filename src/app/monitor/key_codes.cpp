/*
 * Answers questions about a raw key code from a constant table and a switch, without any state, so
 * the result depends on the code alone.
 */
#include "app/monitor/key_codes.h"

#include <array>

#include "platform/key_codes.h"

namespace tolva::app::Key {
namespace {

struct AsciiKey {
    std::uint16_t keyCode;
    char character;
};

// The size is fixed at 40: one entry more fails to compile, while one fewer would compile and
// leave a trailing entry of code 0 with a null character.
constexpr std::array<AsciiKey, 40> kAsciiKeys = {{
    {0, 'a'},  {1, 's'},  {2, 'd'},  {3, 'f'},  {4, 'h'},  {5, 'g'},  {6, 'z'},  {7, 'x'},
    {8, 'c'},  {9, 'v'},  {11, 'b'}, {12, 'q'}, {13, 'w'}, {14, 'e'}, {15, 'r'}, {16, 'y'},
    {17, 't'}, {18, '1'}, {19, '2'}, {20, '3'}, {21, '4'}, {22, '6'}, {23, '5'}, {25, '9'},
    {26, '7'}, {28, '8'}, {29, '0'}, {31, 'o'}, {32, 'u'}, {34, 'i'}, {35, 'p'}, {37, 'l'},
    {38, 'j'}, {40, 'k'}, {41, ';'}, {43, ','}, {44, '/'}, {45, 'n'}, {46, 'm'}, {47, '.'},
}};

}  // namespace

std::optional<char> ascii(std::uint16_t keyCode) {
    // Code 0 is a real key here, 'a', so an unknown key has to be reported as nullopt and not as
    // zero.
    for (const AsciiKey& key : kAsciiKeys) {
        if (key.keyCode == keyCode) return key.character;
    }
    return std::nullopt;
}

bool isBoundary(std::uint16_t keyCode) {
    namespace KeyCode = platform::KeyCode;
    switch (keyCode) {
        case KeyCode::returnKey:
        case KeyCode::tab:
        case KeyCode::escape:
        case KeyCode::home:
        case KeyCode::pageUp:
        case KeyCode::forwardDelete:
        case KeyCode::end:
        case KeyCode::pageDown:
            return true;
        default:
            // There is no upper limit: with f1 at 122, codes 126 and 65535 both count.
            return keyCode >= KeyCode::f1;
    }
}

}  // namespace tolva::app::Key
