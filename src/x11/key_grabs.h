#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Display = struct _XDisplay;

namespace tolva::x11 {

// Core modifier bits as the protocol numbers them.
namespace CoreModifier {
inline constexpr unsigned shift = 1u << 0;
inline constexpr unsigned lock = 1u << 1;
inline constexpr unsigned control = 1u << 2;
inline constexpr unsigned mod1 = 1u << 3;  // Alt
inline constexpr unsigned mod2 = 1u << 4;  // NumLock
inline constexpr unsigned mod4 = 1u << 6;  // the logo key
}  // namespace CoreModifier

// One key combination to hold: the key and the modifiers that must be down with it. Caps Lock and
// Num Lock are added in all four ways, so the grab holds whatever their state.
struct KeyCombo {
    std::uint32_t keycode = 0;
    unsigned modifiers = 0;
    bool operator==(const KeyCombo&) const = default;
    auto operator<=>(const KeyCombo&) const = default;
};

// A combination the server refused because another client holds it (BadAccess).
struct RefusedGrab {
    KeyCombo combo;
    std::string description;  // "keycode 65 with modifiers 0x8"
};

// Passive grabs on the root window that freeze the keyboard when one of the combinations is
// pressed, so that the press can be decided on at once: replayed to the focused window, or dropped.
// Never grabs with AnyModifier, which fails as soon as anyone else grabs one combination.
class KeyGrabs {
public:
    explicit KeyGrabs(Display* display);
    ~KeyGrabs();
    KeyGrabs(const KeyGrabs&) = delete;
    KeyGrabs& operator=(const KeyGrabs&) = delete;

    // Makes the held set exactly `combos`: grabs the new ones, releases the ones no longer wanted.
    // Returns the combinations refused (they are not held; asking again retries them).
    std::vector<RefusedGrab> hold(const std::vector<KeyCombo>& combos);
    void releaseAll();
    // Whether a press with this keycode and core modifier state activates one of the grabs.
    bool matches(std::uint32_t keycode, unsigned coreModifiers) const;
    // The same for a press the server reported after it had processed request `serial`: the held
    // set changes while the user types, so what counts is the set the server had then (a grab
    // requested later did not hold that press; one released later did).
    bool matchedAt(std::uint32_t keycode, unsigned coreModifiers, unsigned long serial) const;
    const std::vector<KeyCombo>& held() const { return held_; }

    // The decision on a frozen press (`time` is its server time): the focused window receives it
    // as if nothing had grabbed it, or it is dropped and the keyboard thawed.
    void replay(unsigned long time);
    void drop(unsigned long time);

private:
    // When a combination was held: from the request that grabbed it to the one that released it.
    struct Span {
        KeyCombo combo;
        unsigned long from = 0;
        std::optional<unsigned long> to;
    };
    static constexpr std::size_t kReleasedKept = 64;

    Display* display_;
    std::vector<KeyCombo> held_;
    std::vector<Span> spans_;
};

}  // namespace tolva::x11
