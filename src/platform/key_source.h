#pragma once

#include <span>
#include <vector>

#include "platform/key_event.h"

namespace tolva::platform {

// Receives what a key source observes, on the main thread, one call at a time, in the order the
// user acted.
class KeyListener {
public:
    // A key press. The answer decides whether the application receives it (see KeyEvent::keepable).
    virtual KeyVerdict keyPressed(const KeyEvent& event) = 0;
    // The caret may have moved without a key: a mouse button went down anywhere, or the focused
    // field reported a reset. The typed run ends there.
    virtual void caretMayHaveMoved() = 0;

protected:
    ~KeyListener() = default;
};

// The keys the user types in whatever application has the focus.
//
// Backends differ in what they can keep from the application: inside an input-method framework
// every key of the focused field can be kept; a global monitor on X11 can keep only keys it claimed
// in advance (passive grabs). The listener names the keys it may want to keep with keepOnly(), and
// updates that set as its state changes; a source that can keep any key may ignore it. A press the
// source cannot keep arrives with `keepable` false, and the listener must act knowing that the
// application has received it.
class KeySource {
public:
    virtual ~KeySource() = default;

    // Starts reporting to `listener` (which must outlive the source's running). False when it cannot
    // run; the readiness check says why. Calling it while running changes nothing and returns true.
    virtual bool start(KeyListener& listener) = 0;
    // Stops reporting and gives back everything claimed (grabs, keycodes). Safe when not running.
    virtual void stop() = 0;
    // False before start(), after stop(), and after the source lost its connection by itself.
    virtual bool isRunning() const = 0;

    // The keys the listener may want to keep from now on; replaces the previous set.
    virtual void keepOnly(std::span<const KeyChord> chords) = 0;
    // The chords of the current set that could not be claimed (another program holds them); empty
    // for a source that can keep any key.
    virtual std::vector<KeyChord> unclaimedChords() const = 0;

    // The modifier of the desktop's editing shortcuts (undo, copy, paste): Control on Linux desktops.
    virtual Modifier editingModifier() const { return Modifier::control; }

protected:
    KeySource() = default;
};

}  // namespace tolva::platform
