#include "x11/xtest_typer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

namespace tolva::x11 {

XTestTyper::XTestTyper(Display* display, UnicodeKeycodes& keycodes, OwnKeyLedger& ledger,
                       std::uint32_t backspaceKeycode, Clock clock)
    : display_(display), keycodes_(keycodes), ledger_(ledger), backspace_(backspaceKeycode), clock_(std::move(clock)) {}

XTestTyper::~XTestTyper() = default;

void XTestTyper::press(std::uint32_t keycode) {
    ledger_.expect(keycode);
    XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
}

void XTestTyper::submit(TypingJob job) {
    jobs_.push_back(std::move(job));
    runDue();
}

std::optional<double> XTestTyper::runDue() {
    while (!jobs_.empty()) {
        const double now = clock_();
        TypingJob& job = jobs_.front();
        if (textPosition_ == 0 && job.backspaces >= 0) {
            // Not started yet: wait for the keys in the way.
            std::vector<std::uint32_t> held = heldKeys_ ? heldKeys_(job) : std::vector<std::uint32_t>{};
            if (!held.empty()) {
                if (!waitingSince_) waitingSince_ = now;
                if (now - *waitingSince_ < kHoldTimeoutSeconds) return now + 0.01;
                for (std::uint32_t keycode : held) XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
            }
            waitingSince_.reset();
            passage(backspace_, true);
            for (int i = 0; i < job.backspaces; ++i) press(backspace_);
            passage(backspace_, false);
            job.backspaces = -1;  // started
            XFlush(display_);
        }
        std::optional<double> retry;
        if (!typeText(job, now, retry)) {
            XFlush(display_);
            return retry;
        }
        if (job.finalKeycode) {
            const std::vector<std::uint32_t> modifiers = job.finalIsUsers && usersKeyModifiers_
                                                             ? usersKeyModifiers_(*job.finalKeycode, job.finalState)
                                                             : std::vector<std::uint32_t>{};
            for (std::uint32_t modifier : modifiers) {
                ledger_.expect(modifier);
                XTestFakeKeyEvent(display_, modifier, True, CurrentTime);
            }
            passage(*job.finalKeycode, true);
            press(*job.finalKeycode);
            passage(*job.finalKeycode, false);
            for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
                XTestFakeKeyEvent(display_, *modifier, False, CurrentTime);
        }
        XFlush(display_);
        jobs_.pop_front();
        textPosition_ = 0;
    }
    const double now = clock_();
    keycodes_.unbindIdle(now, kUnbindIdleSeconds);
    return keycodes_.nextIdleUnbind(kUnbindIdleSeconds);
}

bool XTestTyper::typeText(TypingJob& job, double now, std::optional<double>& retry) {
    const std::size_t capacity = keycodes_.spareCount();
    while (textPosition_ < job.text.size()) {
        if (stretchSentAt_) {
            if (!ledger_.empty() && now - *stretchSentAt_ < kPingTimeoutSeconds) {
                retry = now + kArrivalPollSeconds;
                return false;
            }
            stretchSentAt_.reset();
            if (ping_ != nullptr && focusedWindow_ && ping_->send(focusedWindow_())) {
                XFlush(display_);
                pingSentAt_ = now;
            } else {
                pauseUntil_ = now + kUnpingedPauseSeconds;
            }
        }
        if (pauseUntil_) {
            if (now < *pauseUntil_) {
                retry = *pauseUntil_;
                return false;
            }
            pauseUntil_.reset();
        }
        if (pingSentAt_) {
            if (ping_ != nullptr && ping_->waiting() && now - *pingSentAt_ < kPingTimeoutSeconds) {
                retry = *pingSentAt_ + kPingTimeoutSeconds;
                return false;
            }
            // Answered: the client has read every key so far. Not answered in time: the settle
            // time decides alone.
            if (ping_ != nullptr && !ping_->waiting()) keycodes_.markSettled();
            if (ping_ != nullptr) ping_->forget();
            pingSentAt_.reset();
        }
        if (capacity == 0) {
            dropped_ += job.text.size() - textPosition_;
            textPosition_ = job.text.size();
            break;
        }
        // The longest stretch with at most `limit` distinct characters, bound at once. A client that
        // answers pings is asked between stretches whether it has read them. For one that does not,
        // when the rest does not fit in one stretch, each takes at most half the keycodes, so that
        // a keycode is bound anew only two stretches after it was typed: a client that reads the
        // keymap late (it fetches the map current when it gets to the notification) gets twice the
        // pause.
        std::size_t limit = capacity;
        const bool pingable = ping_ != nullptr && focusedWindow_ && ping_->supportsPing(focusedWindow_());
        if (!pingable) {
            std::vector<char32_t> rest(job.text.begin() + static_cast<std::ptrdiff_t>(textPosition_), job.text.end());
            std::sort(rest.begin(), rest.end());
            rest.erase(std::unique(rest.begin(), rest.end()), rest.end());
            if (rest.size() > capacity) limit = std::max<std::size_t>(1, capacity / 2);
        }
        std::vector<char32_t> distinct;
        std::size_t end = textPosition_;
        while (end < job.text.size()) {
            const char32_t character = job.text[end];
            if (std::find(distinct.begin(), distinct.end(), character) == distinct.end()) {
                if (distinct.size() == limit) break;
                distinct.push_back(character);
            }
            ++end;
        }
        auto bound = keycodes_.bind(distinct, now);
        if (!bound) {
            retry = keycodes_.retryAt();
            if (!retry) retry = now + UnicodeKeycodes::kSettleSeconds;
            return false;
        }
        for (std::size_t i = textPosition_; i < end; ++i) {
            const std::uint32_t keycode = (*bound)[job.text[i]];
            press(keycode);
            keycodes_.noteTyped(keycode, now);
        }
        textPosition_ = end;
        if (textPosition_ < job.text.size()) stretchSentAt_ = now;
    }
    return true;
}

}  // namespace tolva::x11
