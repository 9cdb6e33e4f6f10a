#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "x11/client_ping.h"
#include "x11/own_key_ledger.h"
#include "x11/unicode_keycodes.h"

using Display = struct _XDisplay;

namespace tolva::x11 {

// One edit to type into the focused window: BackSpaces, then text, then perhaps one more key (the
// Return that a conversion held back).
struct TypingJob {
    int backspaces = 0;
    std::u32string text;
    std::optional<std::uint32_t> finalKeycode;
    // The final key is one of the user's, held back while an edit was typed, pressed with core state
    // `finalState`: it is typed with the modifier keys that setUsersKeyModifiers' function names.
    bool finalIsUsers = false;
    unsigned finalState = 0;
};

// Types with the XTEST extension on the connection that receives the raw input, so that every
// press is recorded in the ledger before it can come back. BackSpace goes through its own keycode,
// every other character through a spare keycode bound to its keysym (UnicodeKeycodes). Jobs run
// in order, nothing is lost or reordered: when a chunk must wait for keycodes to settle, the rest
// waits with it. A job starts only once no key in the way is held (the modifiers and the key that
// triggered it); after `kHoldTimeoutSeconds` those keys are released for the user.
class XTestTyper {
public:
    static constexpr double kHoldTimeoutSeconds = 1.0;
    // Bound keycodes are given back once nothing was typed on them for this long.
    static constexpr double kUnbindIdleSeconds = 1.0;

    using Clock = std::function<double()>;
    // The keycodes held now that the job must wait for.
    using HeldKeys = std::function<std::vector<std::uint32_t>(const TypingJob& job)>;

    XTestTyper(Display* display, UnicodeKeycodes& keycodes, OwnKeyLedger& ledger, std::uint32_t backspaceKeycode,
               Clock clock);
    ~XTestTyper();
    XTestTyper(const XTestTyper&) = delete;
    XTestTyper& operator=(const XTestTyper&) = delete;

    void setHeldKeys(HeldKeys heldKeys) { heldKeys_ = std::move(heldKeys); }
    // Called with `through` true right before this program presses a key of the keymap (BackSpace,
    // the final key) and with false right after, so that a grab holding the user's keys lets it by.
    using OwnKeyPassage = std::function<void(std::uint32_t keycode, bool through)>;
    void setOwnKeyPassage(OwnKeyPassage passage) { passage_ = std::move(passage); }
    // The modifier keys to hold down while one of the user's keys is typed again, asked right then
    // (the lock state may have changed since it was pressed).
    using UsersKeyModifiers = std::function<std::vector<std::uint32_t>(std::uint32_t keycode, unsigned coreState)>;
    void setUsersKeyModifiers(UsersKeyModifiers modifiers) { usersKeyModifiers_ = std::move(modifiers); }
    // Between two stretches of a long text, the focused window's client is pinged (when it takes
    // pings) and the next stretch waits for its answer: a busy client may take seconds to get
    // through a burst of keys, and binding its keycodes anew before it has read them would change
    // what it reads. Only a client silent for kPingTimeoutSeconds is given up on (the settle time
    // applies then, as for a client that takes no pings).
    void setClientPing(ClientPing* ping, std::function<unsigned long()> focusedWindow) {
        ping_ = ping;
        focusedWindow_ = std::move(focusedWindow);
    }
    static constexpr double kPingTimeoutSeconds = 10.0;
    // Between two stretches for a client that takes no ping.
    static constexpr double kUnpingedPauseSeconds = 0.5;
    // How often a stretch's keys are looked for: the client is asked only once they are through
    // the server (a key of the user's may hold the keyboard frozen meanwhile, and a client asked
    // before its keys have left the server answers before it has read them).
    static constexpr double kArrivalPollSeconds = 0.002;

    // Queues the job and types as much of it as it can now.
    void submit(TypingJob job);
    // Types what is due; returns when to be called again (nothing: no job waits and no keycode is
    // left to unbind).
    std::optional<double> runDue();
    bool idle() const { return jobs_.empty(); }
    // The keycodes the text is typed with.
    std::vector<std::uint32_t> textKeycodes() const { return keycodes_.keycodes(); }
    // Characters that could not be typed (no spare keycode at all), for the log.
    std::size_t charactersDropped() const { return dropped_; }

private:
    enum class Step { start, text, done };
    void press(std::uint32_t keycode);
    void passage(std::uint32_t keycode, bool through) {
        if (passage_) passage_(keycode, through);
    }
    // False when it has to wait: `retry` is set to when.
    bool typeText(TypingJob& job, double now, std::optional<double>& retry);

    Display* display_;
    UnicodeKeycodes& keycodes_;
    OwnKeyLedger& ledger_;
    std::uint32_t backspace_;
    Clock clock_;
    HeldKeys heldKeys_;
    OwnKeyPassage passage_;
    UsersKeyModifiers usersKeyModifiers_;
    std::deque<TypingJob> jobs_;
    std::size_t textPosition_ = 0;
    std::optional<double> waitingSince_;
    std::size_t dropped_ = 0;
    ClientPing* ping_ = nullptr;
    std::function<unsigned long()> focusedWindow_;
    std::optional<double> stretchSentAt_;
    std::optional<double> pingSentAt_;
    std::optional<double> pauseUntil_;
};

}  // namespace tolva::x11
