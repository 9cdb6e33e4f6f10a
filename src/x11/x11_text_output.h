#pragma once

#include <deque>
#include <memory>

#include "platform/main_loop.h"
#include "platform/text_output.h"
#include "x11/x11_key_source.h"
#include "x11/xtest_typer.h"

namespace tolva::x11 {

// Edits typed with XTest: BackSpaces, the text through spare Unicode keycodes, then the re-sent key.
// Typing always starts on a later turn of the loop, never inside the key callback that asked for
// it: a kept key must be dropped (and the keyboard thawed) before the first synthesized key, or the
// server would hand those keys to the grab. The typer's waits (keys still held, keycodes settling,
// idle keycodes to give back) run on the loop's timers.
//
// From the moment an edit is asked for until every key it sent has reached the window, the user's
// keys are held (X11KeySource::holdUserKeys) and those that pass are sent again in their order
// behind it (sendLater), so that a fast typist's next keys land after the Chinese.
class X11TextOutput final : public platform::TextOutput {
public:
    // `afterTyping` runs after every turn that sent requests (the connection may hold events then).
    X11TextOutput(platform::MainLoop& loop, XTestTyper& typer, X11KeySource& keys, std::function<void()> afterTyping);
    ~X11TextOutput() override;

    void replaceBeforeCaret(const platform::TextEdit& edit, Completion done) override;
    bool isBusy() const override { return !pending_.empty(); }

    // Sends one of the user's keys, held while an edit was typed, after everything queued so far.
    void sendLater(std::uint32_t keycode, unsigned coreState);
    // One of the user's keys reached the window although keys were held (X11KeySource's
    // ReachedWindow). Before the edit asked for last has begun, that key stands after the text the
    // edit replaces: a character is deleted with it and typed again right behind it; any other key
    // (a deletion, a caret move, a shortcut) makes the edit impossible to place, so it is given up
    // and the window keeps what was typed.
    void reachedWindowFirst(std::uint32_t keycode, unsigned coreState, bool typesCharacter);

    // Runs what is due now (also called when a held key is released).
    void run();

    // How long the user's keys stay held after the last job waiting for our own keys to arrive.
    static constexpr double kArrivalTimeoutSeconds = 1.0;

private:
    struct Pending {
        TypingJob job;
        Completion done;
        bool submitted = false;
        std::size_t droppedBefore = 0;
        // Keys of the user's deleted with the edit, queued right behind it to be typed again.
        std::size_t takenBack = 0;
        bool givenUp = false;
    };
    static Pending usersKey(std::uint32_t keycode, unsigned coreState);
    void schedule(double at);
    void enqueue(Pending pending);
    void postRun();
    // Lets the user's keys go once our own have all arrived; when to look again otherwise.
    std::optional<double> releaseHeldKeysWhenArrived();

    platform::MainLoop& loop_;
    XTestTyper& typer_;
    X11KeySource& keys_;
    std::function<void()> afterTyping_;
    std::deque<Pending> pending_;
    std::unique_ptr<platform::Timer> timer_;
    std::optional<double> idleSince_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolva::x11
