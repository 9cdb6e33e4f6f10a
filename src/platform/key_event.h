#pragma once

#include <cstdint>
#include <string>

// Key presses as every desktop backend reports them: which key, which modifiers were held, the
// text the key types, and whether this program produced the press itself.
namespace tolva::platform {

// The keys the keyboard monitor tells apart. Every other key (letters, digits, punctuation, keys
// that type nothing) is `other`; its `latin` and `text` say more.
enum class KeyId : std::uint8_t {
    other,
    space,
    returnKey,
    keypadEnter,
    backspace,  // deletes before the caret
    tab,
    escape,
    home,
    end,
    pageUp,
    pageDown,
    forwardDelete,
    leftArrow,
    rightArrow,
    upArrow,
    downArrow,
    functionKey,  // F1 and up
};

// Modifier keys, as a set of bits. `super` is the Windows/Command key.
enum class Modifier : std::uint8_t {
    shift = 1,
    control = 2,
    alt = 4,
    super = 8,
    capsLock = 16,
};

class Modifiers {
public:
    constexpr Modifiers() = default;
    constexpr Modifiers(Modifier modifier) : bits_(static_cast<std::uint8_t>(modifier)) {}  // NOLINT: a set of one

    constexpr bool has(Modifier modifier) const { return (bits_ & static_cast<std::uint8_t>(modifier)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr Modifiers with(Modifier modifier) const { return fromBits(bits_ | static_cast<std::uint8_t>(modifier)); }
    constexpr Modifiers without(Modifier modifier) const {
        return fromBits(bits_ & ~static_cast<std::uint8_t>(modifier));
    }
    constexpr std::uint8_t bits() const { return bits_; }
    static constexpr Modifiers fromBits(unsigned bits) {
        Modifiers set;
        set.bits_ = static_cast<std::uint8_t>(bits & 0x1F);
        return set;
    }
    constexpr bool operator==(const Modifiers&) const = default;

private:
    std::uint8_t bits_ = 0;
};

constexpr Modifiers operator|(Modifiers set, Modifier modifier) { return set.with(modifier); }
constexpr Modifiers operator|(Modifier left, Modifier right) { return Modifiers(left).with(right); }

// One key press (key-down; auto-repeat presses included). Modifier keys pressed on their own are
// not reported.
struct KeyEvent {
    KeyId key = KeyId::other;
    // The character the key gives on a US keyboard without modifiers ('a'-'z', '0'-'9' and the
    // punctuation keys), whatever layout is active: the key's position. 0 for keys that type none.
    char latin = 0;
    Modifiers modifiers;
    // The UTF-8 text the key types with its modifiers in the active layout; empty when it types none
    // (with Control held, for a function key, ...).
    std::string text;
    // This program produced the press (a Delete or character of a replacement, a re-sent key).
    bool own = false;
    // The key source can still keep this press from the application: a `KeyVerdict::keep` is
    // honoured. When false the application receives the key whatever the verdict.
    bool keepable = true;
    // The backend's own number for the key (an X keycode, ...), only for diagnostic notes.
    std::uint32_t nativeCode = 0;

    bool operator==(const KeyEvent&) const = default;
};

// What the listener wants done with a key press.
enum class KeyVerdict {
    pass,  // the application receives it
    keep,  // the application never sees it (only honoured when the event is keepable)
};

// A key with an exact modifier set (Caps Lock and Num Lock ignored): the form in which a listener
// names the keys it may want to keep.
struct KeyChord {
    KeyId key = KeyId::other;
    char latin = 0;  // for KeyId::other: the key by its US-keyboard character
    Modifiers modifiers;
    bool operator==(const KeyChord&) const = default;
};

}  // namespace tolva::platform
