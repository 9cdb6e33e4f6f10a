#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/observers.h"

namespace tolva::platform {

// What the current keyboard source does with keys.
enum class InputMethodKind {
    plainLayout,  // keys reach applications as their characters (fcitx5 "keyboard-*", IBus "xkb:*",
                  // XKB groups; a layout tagged Chinese is still a plain layout)
    inputMethod,  // an input method composes the text
    unknown,      // no framework answers, or it has no current source
};

// One enabled keyboard source.
struct InputMethod {
    std::string identifier;              // as the framework names it ("chewing", "keyboard-us")
    std::string name;                    // for people
    std::vector<std::string> languages;  // language codes, e.g. "zh_TW"; empty when unknown
    InputMethodKind kind = InputMethodKind::unknown;
    bool operator==(const InputMethod&) const = default;
};

// The desktop's input methods (fcitx5 or IBus over D-Bus, XKB groups as a fallback). The
// answers come from a cache that the backend keeps current: by change signals where the framework
// has them, else by polling on focus changes and when refresh() is called.
class InputMethodControl {
public:
    virtual ~InputMethodControl() = default;

    // Cheap: read on every key.
    virtual InputMethodKind currentKind() const = 0;
    // The identifier of the current source; empty when unknown.
    virtual std::string currentIdentifier() const = 0;
    // The enabled sources in the user's order.
    virtual std::vector<InputMethod> enabledMethods() const = 0;

    // Makes the source current in the focused application (the framework's notion of it). True when
    // reading back shows it current; false for an unknown identifier or when nothing answers.
    virtual bool select(std::string_view identifier) = 0;

    // Reads the current source again now (one round trip at most). Called before a decision that
    // depends on it when the framework gives no change signal.
    virtual void refresh() = 0;

    // Calls the observer on the main thread after the current source or the enabled list changed.
    [[nodiscard]] virtual util::Subscription observeChanges(std::function<void()> observer) = 0;

protected:
    InputMethodControl() = default;
};

}  // namespace tolva::platform
