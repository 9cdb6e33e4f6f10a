#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tolva::sim {

// The kinds of event a tap can see. The values are the desktop's own type
// numbers; the last two are not events but notices that the system disabled
// the tap that receives them.
enum class EventType : std::uint32_t {
    leftMouseDown = 1,
    rightMouseDown = 3,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    otherMouseDown = 25,
    tapDisabledByTimeout = 0xFFFFFFFE,
    tapDisabledByUserInput = 0xFFFFFFFF,
};

// A set of event types, one bit per type number.
using EventMask = std::uint64_t;

constexpr EventMask maskOf(EventType type) {
    return static_cast<std::uint32_t>(type) < 64 ? EventMask{1} << static_cast<std::uint32_t>(type) : 0;
}

// Modifier bits of an event's flags.
using EventFlags = std::uint64_t;

namespace ModifierFlags {
inline constexpr EventFlags capsLock = 0x10000;
inline constexpr EventFlags shift = 0x20000;
inline constexpr EventFlags control = 0x40000;
inline constexpr EventFlags option = 0x80000;
inline constexpr EventFlags command = 0x100000;
}  // namespace ModifierFlags

// The most UTF-16 units a key event's text is read with.
inline constexpr std::size_t kKeyTextCapacity = 16;

// One input event as a tap sees it. Implementations wrap the desktop's own
// event object; the application reads and changes it only through this.
class Event {
public:
    virtual ~Event() = default;

    // The virtual key code of a key event.
    virtual std::uint16_t keyCode() const = 0;

    virtual EventFlags flags() const = 0;
    virtual void setFlags(EventFlags flags) = 0;

    // The 64-bit source user-data field. It keeps any value written, also on
    // copies of the event.
    virtual std::int64_t userData() const = 0;
    virtual void setUserData(std::int64_t value) = 0;

    // Copies the UTF-16 units the key types into `out`, at most out.size()
    // of them, and returns how many were copied: 0 when the event has none.
    virtual std::size_t unicodeString(std::span<char16_t> out) const = 0;

    // Makes the receiving application type exactly these units instead of
    // the key's own text.
    virtual void setUnicodeString(std::u16string_view units) = 0;

protected:
    Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;
};

}  // namespace tolva::sim
