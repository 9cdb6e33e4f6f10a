/*
 * Builds key events and events of other types by filling a default one, so fields not passed in
 * keep their header defaults, such as user data 0.
 */
#include "sim/sim_event.h"

#include <algorithm>

namespace tolva::sim {

SimEvent SimEvent::key(std::uint16_t code, bool down, EventFlags flags, std::u16string text) {
    SimEvent event;
    event.type_ = down ? EventType::keyDown : EventType::keyUp;
    event.keyCode_ = code;
    event.flags_ = flags;
    event.text_ = std::move(text);
    return event;
}

SimEvent SimEvent::ofType(EventType type, EventFlags flags) {
    SimEvent event;
    event.type_ = type;
    event.flags_ = flags;
    return event;
}

std::size_t SimEvent::unicodeString(std::span<char16_t> out) const {
    // Copies no more than either side holds: text of 5 units into a span of 4 gives 4, with no
    // terminator added.
    const std::size_t count = std::min(out.size(), text_.size());
    std::copy_n(text_.begin(), count, out.begin());
    return count;
}

}  // namespace tolva::sim
