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
class X11TextOutput final : public platform::TextOutput {
public:
    // `afterTyping` runs after every turn that sent requests (the connection may hold events then).
    X11TextOutput(platform::MainLoop& loop, XTestTyper& typer, X11KeySource& keys, std::function<void()> afterTyping);
    ~X11TextOutput() override;

    void replaceBeforeCaret(const platform::TextEdit& edit, Completion done) override;
    bool isBusy() const override { return !pending_.empty(); }

    // Runs what is due now (also called when a held key is released).
    void run();

private:
    struct Pending {
        TypingJob job;
        Completion done;
        bool submitted = false;
        std::size_t droppedBefore = 0;
    };
    void schedule(double at);

    platform::MainLoop& loop_;
    XTestTyper& typer_;
    X11KeySource& keys_;
    std::function<void()> afterTyping_;
    std::deque<Pending> pending_;
    std::unique_ptr<platform::Timer> timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolva::x11
