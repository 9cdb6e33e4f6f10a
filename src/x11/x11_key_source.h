#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/key_source.h"
#include "x11/key_grabs.h"
#include "x11/keyboard_state.h"
#include "x11/own_key_ledger.h"
#include "x11/raw_input_events.h"
#include "x11/whole_key_grabs.h"

union _XEvent;

namespace tolva::x11 {

// The keys of every X11 application. Presses are observed as XInput 2 raw events and translated
// with the XKB state; those the listener named with keepOnly() are held by passive synchronous
// grabs instead, so that each is decided on at once (replayed to the focused window, or dropped)
// and arrives keepable. Presses this program typed are recognised by the ledger and reported as
// own. A button press anywhere ends the run (caretMayHaveMoved).
//
// While an edit is typed the user's keys are held (holdUserKeys), so that none reaches the window
// before the edit: every key that types, deletes or moves the caret is grabbed whole, each press is
// reported when it comes, in order, and one that passes is dropped and handed to the pass-later
// observer, which sends it again behind the edit.
class X11KeySource final : public platform::KeySource {
public:
    // True while another component handles the focused field (an input-method module): no key is
    // reported and every grabbed press is replayed.
    using StandDown = std::function<bool()>;

    X11KeySource(Display* display, KeyboardState& keyboard, RawInputEvents& raw, OwnKeyLedger& ledger);
    ~X11KeySource() override;

    bool start(platform::KeyListener& listener) override;
    void stop() override;
    bool isRunning() const override { return listener_ != nullptr; }
    void keepOnly(std::span<const platform::KeyChord> chords) override;
    std::vector<platform::KeyChord> unclaimedChords() const override { return unclaimed_; }

    void setStandDown(StandDown standDown) { standDown_ = std::move(standDown); }
    // Called after a key the user held is released (a typing job may be waiting for it).
    void setReleaseObserver(std::function<void()> observer) { releaseObserver_ = std::move(observer); }

    // Holds the user's keys from now on; `except`: keycodes this program types with (the spare
    // Unicode keycodes). Keys that another client grabs with some modifiers (a window manager's
    // Alt+Tab) are held with no modifier and with Shift only.
    void holdUserKeys(const std::vector<std::uint32_t>& except);
    void releaseUserKeys();
    bool holdingUserKeys() const { return holding_; }
    // Around a press of our own on a held key: it goes straight to the window.
    void letOwnKeyThrough(std::uint32_t keycode, bool through) {
        if (through) {
            wholeKeys_.suspend(keycode);
        } else {
            wholeKeys_.resume(keycode);
        }
    }
    // Presses this program sent that have not reached their window yet.
    bool ownKeysInFlight() const { return !ledger_.empty() || !ownGrabbedPending_.empty(); }
    // Receives each held press that passes: its keycode and core modifier state.
    using PassLater = std::function<void(std::uint32_t keycode, unsigned coreState)>;
    void setPassLater(PassLater passLater) { passLater_ = std::move(passLater); }
    // Receives each press of a key that would be held which reached the window all the same while
    // holding: it was on its way before the hold began (the monitor fell behind the typist). Called
    // before the listener hears of it; `typesCharacter` is false for keys that delete, move the
    // caret or carry Control, Alt or the logo key.
    using ReachedWindow = std::function<void(std::uint32_t keycode, unsigned coreState, bool typesCharacter)>;
    void setReachedWindow(ReachedWindow reachedWindow) { reachedWindow_ = std::move(reachedWindow); }
    // The modifier keys to press with one of the user's keys, pressed with `pressedState`, so that
    // it is typed again as it was typed then: with the Shift, Control, Alt and logo bits of that
    // state, and for a letter pressed before a Caps Lock toggle that came since, Shift toggled.
    std::vector<std::uint32_t> modifierKeycodesToRetype(std::uint32_t keycode, unsigned pressedState);

    // Takes one event of the connection; false when it is not the source's.
    bool handleEvent(_XEvent& event);

    // The keys the user holds that typing must wait for: the modifiers, and with `includeTrigger`
    // the last key kept from the application while it is still down.
    std::vector<std::uint32_t> heldBlockingKeys(bool includeTrigger);
    // Those a held key of the user's must wait for before it is sent again (pressed with
    // `pressedState`): the key itself and the modifiers it is not to be typed with.
    std::vector<std::uint32_t> heldBlockingKeys(std::uint32_t usersKey, unsigned pressedState);
    // The keycode that re-sends a key (the kept Return); 0 when there is none.
    std::uint32_t keycodeOf(const platform::KeyEvent& key);

private:
    void applyGrabs();
    // The state a key pressed with `pressedState` is typed again with (see modifierKeycodesToRetype).
    unsigned retypeState(std::uint32_t keycode, unsigned pressedState);
    platform::KeyEvent describe(std::uint32_t keycode, platform::Modifiers modifiers);
    void onRawPress(std::uint32_t keycode, bool fromXTest, unsigned long serial, unsigned long time);
    void onGrabbedPress(std::uint32_t keycode, unsigned state, unsigned long time);
    void noteReleased(std::uint32_t keycode, std::optional<unsigned long> time = std::nullopt);
    // A key the application got while it was held long enough to repeat, which raw input does not
    // show: the window holds more than the run, so the run ends (once per hold).
    void endRunIfRepeated(unsigned long now);
    bool standingDown() { return standDown_ && standDown_(); }
    std::optional<KeyCombo> comboOf(const platform::KeyChord& chord);

    Display* display_;
    KeyboardState& keyboard_;
    RawInputEvents& raw_;
    OwnKeyLedger& ledger_;
    KeyGrabs grabs_;
    WholeKeyGrabs wholeKeys_;
    bool holding_ = false;
    std::vector<std::uint32_t> holdKeycodes_;     // sorted: held whole, or by modifier set if in partial_
    std::vector<std::uint32_t> partialKeycodes_;  // sorted
    PassLater passLater_;
    ReachedWindow reachedWindow_;
    platform::KeyListener* listener_ = nullptr;
    std::vector<platform::KeyChord> wanted_;
    std::vector<platform::KeyChord> unclaimed_;
    std::set<std::uint32_t> heldByUser_;
    // The user's keys down now that reached the window and may repeat there: since when (server
    // time, milliseconds).
    std::map<std::uint32_t, unsigned long> mayRepeat_;
    std::map<std::uint32_t, int> ownGrabbedPending_;
    std::optional<std::uint32_t> lastKept_;
    StandDown standDown_;
    std::function<void()> releaseObserver_;
};

}  // namespace tolva::x11
