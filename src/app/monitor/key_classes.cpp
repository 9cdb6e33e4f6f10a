/*
 * Stateless checks on a single key or character, with no link between the two.
 */
#include "app/monitor/key_classes.h"

namespace tolva::app {

bool isBoundaryKey(platform::KeyId key) {
    using platform::KeyId;
    switch (key) {
        case KeyId::returnKey:
        case KeyId::tab:
        case KeyId::escape:
        case KeyId::home:
        case KeyId::end:
        case KeyId::pageUp:
        case KeyId::pageDown:
        case KeyId::forwardDelete:
        case KeyId::leftArrow:
        case KeyId::rightArrow:
        case KeyId::upArrow:
        case KeyId::downArrow:
        case KeyId::functionKey: return true;
        case KeyId::other:
        case KeyId::space:
        case KeyId::keypadEnter:
        case KeyId::backspace: return false;
    }
    // Reached only by a value outside the listed enumerators; without a default case, a compiler
    // can warn when a new KeyId is left out.
    return false;
}

// Both ranges are lower case and digits only, so 'a' passes while 'A' and a space do not.
bool typesItsLatinCharacter(char latin) {
    const bool letter = latin >= 'a' && latin <= 'z';
    const bool digit = latin >= '0' && latin <= '9';
    return letter || digit || latin == ';' || latin == ',' || latin == '/' || latin == '.';
}

}  // namespace tolva::app
