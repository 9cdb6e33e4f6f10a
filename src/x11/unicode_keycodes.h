#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

using Display = struct _XDisplay;

namespace tolva::x11 {

// The keysym that types one Unicode scalar value: the Latin-1 keysym for printable Latin-1, else
// 0x1000000 plus the code point.
std::uint32_t keysymForCodePoint(char32_t codePoint);

// Spare keycodes (those the keymap leaves without symbols) bound on demand to the characters that
// are to be typed. Every keycode bound is listed in a property of the root window, so that a later
// instance (after a crash of this one) can unbind what this one left behind: cleanUpAfterCrash.
//
// A client reloads the keymap when it processes the mapping notification, so a keycode is re-bound
// to another character only when `settleSeconds` have passed since it was last typed.
class UnicodeKeycodes {
public:
    static constexpr double kSettleSeconds = 0.25;
    static constexpr const char* kRecordProperty = "_TOLVA_BOUND_KEYCODES";

    explicit UnicodeKeycodes(Display* display, double settleSeconds = kSettleSeconds);
    // Unbinds every keycode still bound.
    ~UnicodeKeycodes();
    UnicodeKeycodes(const UnicodeKeycodes&) = delete;
    UnicodeKeycodes& operator=(const UnicodeKeycodes&) = delete;

    // Unbinds the keycodes that the root window's record names and that still hold one of our
    // keysyms, then clears the record. Returns how many were unbound.
    static int cleanUpAfterCrash(Display* display);

    std::size_t spareCount() const { return slots_.size(); }
    // The spare keycodes, bound or not.
    std::vector<std::uint32_t> keycodes() const;

    // Keycodes for the characters, all bound at once (characters already bound keep theirs).
    // Nothing when they cannot all be bound at `now`; then retryAt() says when they can.
    std::optional<std::map<char32_t, std::uint32_t>> bind(const std::vector<char32_t>& characters, double now);
    // The earliest time a bound keycode may be re-bound; nothing when none waits.
    std::optional<double> retryAt() const;
    // The keycode was typed at `now`: it settles again from then.
    void noteTyped(std::uint32_t keycode, double now);
    // The client has read everything typed so far (it answered a ping): every keycode may be bound
    // anew at once.
    void markSettled();

    // Unbinds the keycodes untouched for `idleSeconds` (all of them with 0).
    void unbindIdle(double now, double idleSeconds);
    void unbindAll() { unbindIdle(0.0, -1.0); }
    // The earliest time unbindIdle(…, idleSeconds) would unbind something.
    std::optional<double> nextIdleUnbind(double idleSeconds) const;
    std::size_t boundCount() const;

private:
    struct Slot {
        std::uint32_t keycode = 0;
        std::uint32_t keysym = 0;  // 0 while unbound
        double lastTyped = -1e9;
        bool changed = false;  // not yet sent to the server
    };
    void pushChanges();
    void writeRecord();

    Display* display_;
    double settleSeconds_;
    std::vector<Slot> slots_;
};

}  // namespace tolva::x11
