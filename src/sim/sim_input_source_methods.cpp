/*
 * Translates the simulated input sources into the input method interface, keeping no state of its
 * own. The identifier comes from the source list and the kind from the switch, so the two agree as
 * long as both objects belong to the same desktop.
 */
#include "sim/sim_input_source_methods.h"

namespace tolva::sim {

platform::InputMethodKind SimInputSourceMethods::currentKind() const {
    switch (state_.currentKeyboardSourceKind()) {
        case InputSourceKind::keyboardLayout: return platform::InputMethodKind::plainLayout;
        case InputSourceKind::inputMethod: return platform::InputMethodKind::inputMethod;
        case InputSourceKind::none:
        case InputSourceKind::untyped: break;
    }
    return platform::InputMethodKind::unknown;
}

std::string SimInputSourceMethods::currentIdentifier() const {
    const auto current = sources_.currentKeyboardInputSource();
    // No current source and a current source without an id both give an empty string.
    return current && current->id ? *current->id : std::string();
}

std::vector<platform::InputMethod> SimInputSourceMethods::enabledMethods() const {
    std::vector<platform::InputMethod> methods;
    const auto sources = sources_.enabledInputSources();
    // A missing list and an empty one look the same to the caller.
    if (!sources) return methods;
    for (const auto& source : *sources) {
        if (source.category != kKeyboardInputSourceCategory) continue;
        if (source.selectCapable == false || !source.id) continue;
        platform::InputMethod method;
        method.identifier = *source.id;
        // The id doubles as the display name.
        method.name = *source.id;
        method.languages = source.languages.value_or(std::vector<std::string>{});
        switch (SimInputSources::kindOf(source)) {
            case InputSourceKind::keyboardLayout: method.kind = platform::InputMethodKind::plainLayout; break;
            case InputSourceKind::inputMethod: method.kind = platform::InputMethodKind::inputMethod; break;
            // Reached by a source without a type, which kindOf reports as untyped.
            default: method.kind = platform::InputMethodKind::unknown;
        }
        methods.push_back(std::move(method));
    }
    return methods;
}

bool SimInputSourceMethods::select(std::string_view identifier) {
    const auto sources = sources_.enabledInputSources();
    if (!sources) return false;
    for (const auto& source : *sources) {
        if (source.id && *source.id == identifier) {
            sources_.selectInputSource(source);
            // Success is judged by reading the current id back, because selectInputSource returns
            // no result. The loop works on its own copy of the list, and the first source with a
            // matching id decides.
            return currentIdentifier() == identifier;
        }
    }
    return false;
}

}  // namespace tolva::sim
