/*
 * Keeps the current method and the desktop's kind switch in step: setCurrent changes both and then
 * notifies observers, and select adds the refusal check and the record. The kind is read back from
 * the switch, so it can differ from the method named as current.
 */
#include "sim/sim_input_methods.h"

#include <algorithm>

namespace tolva::sim {

platform::InputMethodKind SimInputMethods::currentKind() const {
    switch (source_.currentKeyboardSourceKind()) {
        case InputSourceKind::keyboardLayout: return platform::InputMethodKind::plainLayout;
        case InputSourceKind::inputMethod: return platform::InputMethodKind::inputMethod;
        case InputSourceKind::none:
        case InputSourceKind::untyped: break;
    }
    return platform::InputMethodKind::unknown;
}

bool SimInputMethods::setCurrent(std::string_view identifier) {
    const auto found = std::find_if(methods_.begin(), methods_.end(), [&](const platform::InputMethod& method) {
        return method.identifier == identifier;
    });
    if (found == methods_.end()) return false;
    current_ = found->identifier;
    source_.setKind(found->kind == platform::InputMethodKind::inputMethod   ? InputSourceKind::inputMethod
                    : found->kind == platform::InputMethodKind::plainLayout ? InputSourceKind::keyboardLayout
                                                                            : InputSourceKind::untyped);
    // Notified last, so observers read the new identifier and kind. Choosing the method that is
    // already current notifies them again.
    observers_.notify();
    return true;
}

bool SimInputMethods::select(std::string_view identifier) {
    // The refusal is tested first, so a refused call changes nothing.
    if (refusing_ || !setCurrent(identifier)) return false;
    selections_.emplace_back(identifier);
    return true;
}

}  // namespace tolva::sim
