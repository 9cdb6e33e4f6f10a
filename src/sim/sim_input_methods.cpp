#include "sim/sim_input_methods.h"

#include <algorithm>

namespace tolva::sim {

platform::InputMethodKind SimInputMethods::currentKind() const {
    switch (source_.currentKeyboardSourceKind()) {
        case platform::InputSourceKind::keyboardLayout: return platform::InputMethodKind::plainLayout;
        case platform::InputSourceKind::inputMethod: return platform::InputMethodKind::inputMethod;
        case platform::InputSourceKind::none:
        case platform::InputSourceKind::untyped: break;
    }
    return platform::InputMethodKind::unknown;
}

bool SimInputMethods::setCurrent(std::string_view identifier) {
    const auto found = std::find_if(methods_.begin(), methods_.end(), [&](const platform::InputMethod& method) {
        return method.identifier == identifier;
    });
    if (found == methods_.end()) return false;
    current_ = found->identifier;
    source_.setKind(found->kind == platform::InputMethodKind::inputMethod   ? platform::InputSourceKind::inputMethod
                    : found->kind == platform::InputMethodKind::plainLayout ? platform::InputSourceKind::keyboardLayout
                                                                            : platform::InputSourceKind::untyped);
    observers_.notify();
    return true;
}

bool SimInputMethods::select(std::string_view identifier) {
    if (refusing_ || !setCurrent(identifier)) return false;
    selections_.emplace_back(identifier);
    return true;
}

}  // namespace tolva::sim
