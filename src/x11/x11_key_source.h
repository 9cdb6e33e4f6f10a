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

union _XEvent;

namespace tolva::x11 {

// The keys of every X11 application. Presses are observed as XInput 2 raw events and translated
// with the XKB state; those the listener named with keepOnly() are held by passive synchronous
// grabs instead, so that each is decided on at once (replayed to the focused window, or dropped)
// and arrives keepable. Presses this program typed are recognised by the ledger and reported as
// own. A button press anywhere ends the run (caretMayHaveMoved).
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

    // Takes one event of the connection; false when it is not the source's.
    bool handleEvent(_XEvent& event);

    // The keys the user holds that typing must wait for: the modifiers, and with `includeTrigger`
    // the last key kept from the application while it is still down.
    std::vector<std::uint32_t> heldBlockingKeys(bool includeTrigger);
    // The keycode that re-sends a key (the kept Return); 0 when there is none.
    std::uint32_t keycodeOf(const platform::KeyEvent& key);

private:
    void applyGrabs();
    platform::KeyEvent describe(std::uint32_t keycode, platform::Modifiers modifiers);
    void onRawPress(std::uint32_t keycode, bool fromXTest, unsigned long serial);
    void onGrabbedPress(std::uint32_t keycode, unsigned state, unsigned long time);
    void noteReleased(std::uint32_t keycode);
    bool standingDown() { return standDown_ && standDown_(); }
    std::optional<KeyCombo> comboOf(const platform::KeyChord& chord);

    Display* display_;
    KeyboardState& keyboard_;
    RawInputEvents& raw_;
    OwnKeyLedger& ledger_;
    KeyGrabs grabs_;
    platform::KeyListener* listener_ = nullptr;
    std::vector<platform::KeyChord> wanted_;
    std::vector<platform::KeyChord> unclaimed_;
    std::set<std::uint32_t> heldByUser_;
    std::map<std::uint32_t, int> ownGrabbedPending_;
    std::optional<std::uint32_t> lastKept_;
    StandDown standDown_;
    std::function<void()> releaseObserver_;
};

}  // namespace tolva::x11
