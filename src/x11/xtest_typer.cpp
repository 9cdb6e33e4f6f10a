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
            std::vector<std::uint32_t> held = heldKeys_ ? heldKeys_() : std::vector<std::uint32_t>{};
            if (!held.empty()) {
                if (!waitingSince_) waitingSince_ = now;
                if (now - *waitingSince_ < kHoldTimeoutSeconds) return now + 0.01;
                for (std::uint32_t keycode : held) XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
            }
            waitingSince_.reset();
            for (int i = 0; i < job.backspaces; ++i) press(backspace_);
            job.backspaces = -1;  // started
            XFlush(display_);
        }
        std::optional<double> retry;
        if (!typeText(job, now, retry)) {
            XFlush(display_);
            return retry;
        }
        if (job.finalKeycode) press(*job.finalKeycode);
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
        if (capacity == 0) {
            dropped_ += job.text.size() - textPosition_;
            textPosition_ = job.text.size();
            break;
        }
        // The longest stretch with at most `capacity` distinct characters, bound at once.
        std::vector<char32_t> distinct;
        std::size_t end = textPosition_;
        while (end < job.text.size()) {
            const char32_t character = job.text[end];
            if (std::find(distinct.begin(), distinct.end(), character) == distinct.end()) {
                if (distinct.size() == capacity) break;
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
    }
    return true;
}

}  // namespace tolva::x11
