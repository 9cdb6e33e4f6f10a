#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/event.h"

namespace tolva::sim {

// An event of the simulated desktop: a key or mouse event with the fields a
// tap can read and change.
class SimEvent final : public Event {
public:
    SimEvent() = default;
    static SimEvent key(std::uint16_t code, bool down, EventFlags flags, std::u16string text);
    static SimEvent ofType(EventType type, EventFlags flags = 0);

    EventType type() const { return type_; }
    void setType(EventType type) { type_ = type; }
    void setKeyCode(std::uint16_t code) { keyCode_ = code; }
    const std::u16string& text() const { return text_; }

    // Where a mouse click puts the caret, in characters from the start;
    // absent: at the end.
    std::optional<std::size_t> clickCaret() const { return clickCaret_; }
    void setClickCaret(std::optional<std::size_t> caret) { clickCaret_ = caret; }

    std::uint16_t keyCode() const override { return keyCode_; }
    EventFlags flags() const override { return flags_; }
    void setFlags(EventFlags flags) override { flags_ = flags; }
    std::int64_t userData() const override { return userData_; }
    void setUserData(std::int64_t value) override { userData_ = value; }
    std::size_t unicodeString(std::span<char16_t> out) const override;
    void setUnicodeString(std::u16string_view units) override { text_.assign(units); }

private:
    EventType type_ = EventType::keyDown;
    std::uint16_t keyCode_ = 0;
    EventFlags flags_ = 0;
    std::int64_t userData_ = 0;
    std::u16string text_;
    std::optional<std::size_t> clickCaret_;
};

}  // namespace tolva::sim
