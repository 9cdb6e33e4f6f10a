/*
 * Offers each XKB group as an input method whose identifier is its layout name; the position in
 * the list of names is the group number.
 */
#include "x11/xkb_group_input_methods.h"

#include <X11/XKBlib.h>

namespace tolva::x11 {

std::string XkbGroupInputMethods::currentIdentifier() const {
    const auto names = keyboard_.layoutNames();
    const std::uint32_t group = keyboard_.group();
    // A group without a name gives an empty identifier.
    return group < names.size() ? names[group] : std::string();
}

std::vector<platform::InputMethod> XkbGroupInputMethods::enabledMethods() const {
    std::vector<platform::InputMethod> methods;
    for (const std::string& name : keyboard_.layoutNames())
        methods.push_back({name, name, {}, platform::InputMethodKind::plainLayout});
    return methods;
}

bool XkbGroupInputMethods::select(std::string_view identifier) {
    const auto names = keyboard_.layoutNames();
    for (std::size_t group = 0; group < names.size(); ++group) {
        // If two groups share a name, the first is taken.
        if (names[group] != identifier) continue;
        XkbLockGroup(display_, XkbUseCoreKbd, static_cast<unsigned>(group));
        XkbStateRec state{};
        // XkbLockGroup only queues a request; this round trip sends it and reads back whether the
        // lock took effect.
        XkbGetState(display_, XkbUseCoreKbd, &state);
        return state.locked_group == group;
    }
    return false;
}

}  // namespace tolva::x11
