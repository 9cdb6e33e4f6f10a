#pragma once

namespace tolva::sim {

// What the current keyboard input source is.
enum class InputSourceKind {
    none,            // there is no current keyboard input source
    untyped,         // there is one, but it reports no type
    keyboardLayout,  // a plain layout: keys reach applications as their characters
    inputMethod,     // an input method or one of its modes: it composes the text
};

class InputSourceProbe {
public:
    virtual ~InputSourceProbe() = default;
    virtual InputSourceKind currentKeyboardSourceKind() const = 0;

protected:
    InputSourceProbe() = default;
};

}  // namespace tolva::sim
