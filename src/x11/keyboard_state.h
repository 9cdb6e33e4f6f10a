#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Display = struct _XDisplay;
union _XEvent;

namespace tolva::x11 {

// The modifiers a key was pressed with.
struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool super = false;  // the logo key
    bool capsLock = false;
    bool numLock = false;
    bool operator==(const KeyModifiers&) const = default;
};

// The core keyboard as XKB describes it: its keymap (from xkbcommon-x11, fetched again after the
// server reports a new keyboard or a changed map) and its modifier and layout-group state (kept
// from the server's state notifications). Translates keycodes as the focused application would.
class KeyboardState {
public:
    // Nothing when the server has no usable XKB extension.
    static std::unique_ptr<KeyboardState> create(Display* display);
    ~KeyboardState();
    KeyboardState(const KeyboardState&) = delete;
    KeyboardState& operator=(const KeyboardState&) = delete;

    // Takes an XKB event (new keyboard, map or state notification); false for any other event.
    bool handleEvent(const _XEvent& event);

    // The keysym the key gives in the current state (modifiers and group); 0 for none.
    std::uint32_t keysym(std::uint32_t keycode);
    // The text the key types in the current state; empty for none or a control character.
    std::string text(std::uint32_t keycode);
    // The keysym of the key's first level in the first group: what the key is, whatever the state.
    std::uint32_t baseKeysym(std::uint32_t keycode);
    // The keycode whose first level in the first group is `keysym`; 0 when no key has it.
    std::uint32_t keycodeOf(std::uint32_t keysym);
    KeyModifiers modifiers() const;
    // The core modifier mask of the current state (Shift = 1 ... Mod5 = 0x80).
    unsigned coreModifierMask() const;
    // The locked layout group, and the names of the keymap's layouts in group order.
    std::uint32_t group() const;
    std::vector<std::string> layoutNames() const;
    // Whether the key is a modifier (Shift, Control, Alt, the logo key...).
    bool isModifierKey(std::uint32_t keycode);
    // How long the key must be held before the server repeats it to the focused window (XKB's
    // RepeatKeys control, read again when the server announces a change); nothing when it never
    // repeats. Raw input carries no repeats, so this is all there is to know of them.
    std::optional<unsigned> repeatDelayMs(std::uint32_t keycode);

    // The map changed (for example by our own binding): fetch it again before the next lookup.
    void markStale() { stale_ = true; }
    // How many times the keymap was fetched, for tests.
    int keymapLoads() const { return keymapLoads_; }

private:
    struct Handles;
    KeyboardState(Display* display, int eventBase, std::int32_t deviceId);
    void refreshIfStale() const;
    bool loadKeymap() const;
    void readRepeatControls();

    Display* display_;
    int eventBase_;
    std::int32_t deviceId_;
    std::unique_ptr<Handles> handles_;
    mutable bool stale_ = false;
    mutable int keymapLoads_ = 0;
    bool repeats_ = false;  // RepeatKeys is on
    unsigned repeatDelayMs_ = 0;
};

}  // namespace tolva::x11
