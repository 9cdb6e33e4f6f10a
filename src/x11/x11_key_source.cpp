#include "x11/x11_key_source.h"

#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>

#include "x11/key_identity.h"

namespace tolva::x11 {
namespace {

// Keys whose press changes a window's text or caret: printable Latin-1, BackSpace, Tab, Return,
// Escape, Delete, Insert, the cursor keys and the keypad. Function and media keys stay free.
bool isTypingKeysym(std::uint32_t keysym) {
    return (keysym >= XKB_KEY_space && keysym <= XKB_KEY_ydiaeresis) ||
           (keysym >= XKB_KEY_BackSpace && keysym <= XKB_KEY_Return) || keysym == XKB_KEY_Escape ||
           keysym == XKB_KEY_Delete || keysym == XKB_KEY_Insert ||
           (keysym >= XKB_KEY_Home && keysym <= XKB_KEY_Begin) ||
           (keysym >= XKB_KEY_KP_Space && keysym <= XKB_KEY_KP_Equal);
}

// The core modifier bit a modifier key sets (Shift, Control, Alt, the logo key); 0 for others.
unsigned coreBitOfModifierKeysym(std::uint32_t keysym) {
    switch (keysym) {
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R: return CoreModifier::shift;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R: return CoreModifier::control;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
        case XKB_KEY_Meta_L:
        case XKB_KEY_Meta_R: return CoreModifier::mod1;
        case XKB_KEY_Super_L:
        case XKB_KEY_Super_R: return CoreModifier::mod4;
        default: return 0;
    }
}

// A press that puts one character before the caret and does nothing else.
bool typesCharacter(const platform::KeyEvent& key) {
    using platform::Modifier;
    if (key.modifiers.has(Modifier::control) || key.modifiers.has(Modifier::alt) || key.modifiers.has(Modifier::super))
        return false;
    if (key.text.empty()) return false;
    const auto first = static_cast<unsigned char>(key.text[0]);
    return first >= 0x20 && first != 0x7F;
}

}  // namespace

using platform::KeyEvent;
using platform::KeyVerdict;

X11KeySource::X11KeySource(Display* display, KeyboardState& keyboard, RawInputEvents& raw, OwnKeyLedger& ledger)
    : display_(display), keyboard_(keyboard), raw_(raw), ledger_(ledger), grabs_(display), wholeKeys_(display) {}

X11KeySource::~X11KeySource() { stop(); }

bool X11KeySource::start(platform::KeyListener& listener) {
    listener_ = &listener;
    applyGrabs();
    return true;
}

void X11KeySource::stop() {
    listener_ = nullptr;
    releaseUserKeys();
    grabs_.releaseAll();
}

std::optional<KeyCombo> X11KeySource::comboOf(const platform::KeyChord& chord) {
    std::uint32_t keycode = 0;
    if (chord.key == platform::KeyId::other) {
        keycode = keycodeOfLatin(chord.latin);
    } else if (const std::uint32_t keysym = keysymOfKeyId(chord.key); keysym != 0) {
        keycode = keyboard_.keycodeOf(keysym);
    }
    if (keycode == 0) return std::nullopt;
    return KeyCombo{keycode, coreMaskOfModifiers(chord.modifiers)};
}

void X11KeySource::keepOnly(std::span<const platform::KeyChord> chords) {
    wanted_.assign(chords.begin(), chords.end());
    if (isRunning()) applyGrabs();
}

void X11KeySource::applyGrabs() {
    std::vector<KeyCombo> combos;
    std::vector<std::pair<KeyCombo, platform::KeyChord>> chordOf;
    unclaimed_.clear();
    auto heldWhole = [&](std::uint32_t keycode) {
        return std::binary_search(holdKeycodes_.begin(), holdKeycodes_.end(), keycode) &&
               !std::binary_search(partialKeycodes_.begin(), partialKeycodes_.end(), keycode);
    };
    for (const platform::KeyChord& chord : wanted_) {
        if (auto combo = comboOf(chord)) {
            // A key held whole is grabbed with every modifier already (and ungrabbing it whole
            // would take this grab with it).
            if (!heldWhole(combo->keycode)) combos.push_back(*combo);
            chordOf.emplace_back(*combo, chord);
        } else {
            unclaimed_.push_back(chord);  // no key of the keymap gives it
        }
    }
    for (std::uint32_t keycode : partialKeycodes_) {
        combos.push_back({keycode, 0});
        combos.push_back({keycode, CoreModifier::shift});
    }
    for (const RefusedGrab& refused : grabs_.hold(combos))
        for (const auto& [combo, chord] : chordOf)
            if (combo == refused.combo) unclaimed_.push_back(chord);
}

void X11KeySource::holdUserKeys(const std::vector<std::uint32_t>& except) {
    if (holding_) return;
    holding_ = true;
    int first = 0, last = 0;
    XDisplayKeycodes(display_, &first, &last);
    holdKeycodes_.clear();
    for (int code = first; code <= last; ++code) {
        const auto keycode = static_cast<std::uint32_t>(code);
        if (std::find(except.begin(), except.end(), keycode) != except.end()) continue;
        if (isTypingKeysym(keyboard_.baseKeysym(keycode))) holdKeycodes_.push_back(keycode);
    }
    // Our own grabs of these keys go first: a key grabbed whole is let go whole at the end.
    partialKeycodes_.clear();
    applyGrabs();
    partialKeycodes_ = wholeKeys_.take(holdKeycodes_);
    if (!partialKeycodes_.empty()) applyGrabs();
}

void X11KeySource::releaseUserKeys() {
    if (!holding_) return;
    holding_ = false;
    wholeKeys_.releaseAll();
    holdKeycodes_.clear();
    partialKeycodes_.clear();
    applyGrabs();
}

unsigned X11KeySource::retypeState(std::uint32_t keycode, unsigned pressedState) {
    // Caps Lock takes effect at the server when pressed, held keys or not; Shift undoes it for
    // letters.
    const bool lockChanged = ((pressedState ^ keyboard_.coreModifierMask()) & CoreModifier::lock) != 0;
    const std::uint32_t keysym = keyboard_.baseKeysym(keycode);
    if (lockChanged && xkb_keysym_to_upper(keysym) != xkb_keysym_to_lower(keysym))
        return pressedState ^ CoreModifier::shift;
    return pressedState;
}

std::vector<std::uint32_t> X11KeySource::modifierKeycodesToRetype(std::uint32_t usersKey, unsigned pressedState) {
    const unsigned coreState = retypeState(usersKey, pressedState);
    std::vector<std::uint32_t> keycodes;
    const std::pair<unsigned, std::uint32_t> keys[] = {{CoreModifier::shift, XKB_KEY_Shift_L},
                                                       {CoreModifier::control, XKB_KEY_Control_L},
                                                       {CoreModifier::mod1, XKB_KEY_Alt_L},
                                                       {CoreModifier::mod4, XKB_KEY_Super_L}};
    for (const auto& [bit, keysym] : keys)
        if ((coreState & bit) != 0)
            if (const std::uint32_t keycode = keyboard_.keycodeOf(keysym); keycode != 0) keycodes.push_back(keycode);
    return keycodes;
}

KeyEvent X11KeySource::describe(std::uint32_t keycode, platform::Modifiers modifiers) {
    KeyEvent event;
    std::uint32_t keysym = keyboard_.keysym(keycode);
    if (keysym == 0) keysym = keyboard_.baseKeysym(keycode);
    event.key = keyIdOfKeysym(keysym);
    event.latin = latinOfKeycode(keycode);
    event.modifiers = modifiers;
    event.text = keyboard_.text(keycode);
    // A key that types with Control or Alt held gives a control character or nothing useful.
    if (modifiers.has(platform::Modifier::control)) event.text.clear();
    return event;
}

bool X11KeySource::handleEvent(XEvent& event) {
    if (keyboard_.handleEvent(event)) return true;
    if (auto input = raw_.read(event)) {
        switch (input->kind) {
            case RawInput::Kind::keyPress:
                onRawPress(input->detail, input->fromXTest, event.xany.serial, input->time);
                break;
            case RawInput::Kind::keyRelease: noteReleased(input->detail, input->time); break;
            case RawInput::Kind::buttonPress:
                // Buttons 4 to 7 are the scroll wheel: they move no caret.
                if ((input->detail <= 3 || input->detail >= 8) && listener_ != nullptr && !standingDown())
                    listener_->caretMayHaveMoved();
                break;
        }
        return true;
    }
    if (event.type == GenericEvent) return false;
    if (event.type == KeyPress && event.xkey.window == XDefaultRootWindow(display_)) {
        onGrabbedPress(event.xkey.keycode, event.xkey.state, event.xkey.time);
        return true;
    }
    if (event.type == KeyRelease && event.xkey.window == XDefaultRootWindow(display_)) {
        // The release of a kept key that came while its grab was still ours (a quick tap: the
        // server queued it behind the frozen press). It reaches us here and no raw release follows.
        noteReleased(event.xkey.keycode);
        return true;
    }
    return false;
}

void X11KeySource::onRawPress(std::uint32_t keycode, bool fromXTest, unsigned long serial, unsigned long time) {
    // On a real keyboard only XTEST presses can be ours; on a virtual server the user's come from
    // the XTEST device too, and the ledger tells them apart.
    const bool own = fromXTest && ledger_.take(keycode);
    if (!own) heldByUser_.insert(keycode);
    if (keyboard_.isModifierKey(keycode)) return;
    endRunIfRepeated(time);
    if (grabs_.matchedAt(keycode, keyboard_.coreModifierMask(), serial) || wholeKeys_.matchedAt(keycode, serial)) {
        // The grab delivers this press next; it is reported from there, keepable.
        if (own) ++ownGrabbedPending_[keycode];
        return;
    }
    if (listener_ == nullptr) return;
    if (!own && standingDown()) return;
    KeyEvent key = describe(keycode, modifiersOfCoreState(keyboard_.coreModifierMask()));
    key.own = own;
    key.keepable = false;
    if (!own && holding_ && reachedWindow_ && isTypingKeysym(keyboard_.baseKeysym(keycode)))
        reachedWindow_(keycode, keyboard_.coreModifierMask(), typesCharacter(key));
    if (!own) mayRepeat_[keycode] = time;
    listener_->keyPressed(key);
}

void X11KeySource::endRunIfRepeated(unsigned long now) {
    // The first repeat comes after the delay; a hold a little shorter counts too, since the two
    // clocks' rounding and the timer's are not known.
    constexpr unsigned kMarginMs = 30;
    bool repeated = false;
    for (auto entry = mayRepeat_.begin(); entry != mayRepeat_.end();) {
        const std::optional<unsigned> delay = keyboard_.repeatDelayMs(entry->first);
        // Server times are 32-bit milliseconds that wrap.
        const auto held = static_cast<std::uint32_t>(now - entry->second);
        if (delay && held + kMarginMs >= *delay) {
            repeated = true;
            entry = mayRepeat_.erase(entry);
        } else {
            ++entry;
        }
    }
    if (repeated && listener_ != nullptr && !standingDown()) listener_->caretMayHaveMoved();
}

void X11KeySource::onGrabbedPress(std::uint32_t keycode, unsigned state, unsigned long time) {
    if (auto pending = ownGrabbedPending_.find(keycode); pending != ownGrabbedPending_.end()) {
        if (--pending->second == 0) ownGrabbedPending_.erase(pending);
        grabs_.replay(time);
        if (listener_ != nullptr) {
            KeyEvent key = describe(keycode, modifiersOfCoreState(state));
            key.own = true;
            listener_->keyPressed(key);
        }
        return;
    }
    KeyVerdict verdict = KeyVerdict::pass;
    if (listener_ != nullptr && !standingDown())
        verdict = listener_->keyPressed(describe(keycode, modifiersOfCoreState(state)));
    if (verdict == KeyVerdict::keep) {
        lastKept_ = keycode;
        grabs_.drop(time);
    } else if ((holding_ || ownKeysInFlight()) && passLater_) {
        // Keys of ours are still on their way (or about to be sent): this one goes behind them.
        grabs_.drop(time);
        passLater_(keycode, state);
    } else {
        grabs_.replay(time);
    }
}

void X11KeySource::noteReleased(std::uint32_t keycode, std::optional<unsigned long> time) {
    if (time) endRunIfRepeated(*time);
    mayRepeat_.erase(keycode);
    if (heldByUser_.erase(keycode) != 0 && releaseObserver_) releaseObserver_();
}

std::vector<std::uint32_t> X11KeySource::heldBlockingKeys(bool includeTrigger) {
    std::vector<std::uint32_t> held;
    for (std::uint32_t keycode : heldByUser_) {
        const bool trigger = includeTrigger && lastKept_ == keycode;
        if (trigger || keyboard_.isModifierKey(keycode)) held.push_back(keycode);
    }
    return held;
}

std::vector<std::uint32_t> X11KeySource::heldBlockingKeys(std::uint32_t usersKey, unsigned pressedState) {
    const unsigned coreState = retypeState(usersKey, pressedState);
    std::vector<std::uint32_t> held;
    for (std::uint32_t keycode : heldByUser_) {
        const unsigned bit = coreBitOfModifierKeysym(keyboard_.baseKeysym(keycode));
        if (keycode == usersKey || (bit != 0 && (coreState & bit) == 0)) held.push_back(keycode);
    }
    return held;
}

std::uint32_t X11KeySource::keycodeOf(const KeyEvent& key) {
    if (key.key == platform::KeyId::other) return keycodeOfLatin(key.latin);
    const std::uint32_t keysym = keysymOfKeyId(key.key);
    return keysym == 0 ? 0 : keyboard_.keycodeOf(keysym);
}

}  // namespace tolva::x11
