#include "x11/x11_text_output.h"

#include <chrono>

namespace tolva::x11 {
namespace {

// The typer's due times are compared with this clock, so the typer must be given one with the same
// epoch and unit.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The lead byte gives the length and the top bits, and each further byte adds six: E4 B8 AD starts
// as 4, becomes 0x138, then 0x4E2D. The input is taken to be valid UTF-8.
std::u32string codePoints(std::string_view utf8) {
    std::u32string result;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t value = length == 1   ? lead
                         : length == 2 ? (lead & 0x1Fu)
                         : length == 3 ? (lead & 0x0Fu)
                                       : (lead & 0x07u);
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
            value = (value << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3Fu);
        result.push_back(value);
        i += static_cast<std::size_t>(length);
    }
    return result;
}

}  // namespace

X11TextOutput::X11TextOutput(platform::MainLoop& loop, XTestTyper& typer, X11KeySource& keys,
                             std::function<void()> afterTyping)
    : loop_(loop), typer_(typer), keys_(keys), afterTyping_(std::move(afterTyping)) {}

// Tasks posted to the loop can outlive this object; they hold alive_ weakly and do nothing once it
// is gone.
X11TextOutput::~X11TextOutput() { *alive_ = false; }

void X11TextOutput::replaceBeforeCaret(const platform::TextEdit& edit, Completion done) {
    Pending pending;
    pending.job.backspaces = static_cast<int>(edit.deleteCount);
    pending.job.text = codePoints(edit.insert);
    if (edit.thenKey) {
        const std::uint32_t keycode = keys_.keycodeOf(*edit.thenKey);
        if (keycode != 0) {
            pending.job.finalKeycode = keycode;
        } else {
            // A key without a keycode of its own is typed as its text.
            pending.job.text += codePoints(edit.thenKey->text);
        }
    }
    pending.done = std::move(done);
    // Held from now: a key pressed while this call runs (the kept key froze the keyboard) is
    // already behind the grabs.
    keys_.holdUserKeys(typer_.textKeycodes());
    enqueue(std::move(pending));
}

X11TextOutput::Pending X11TextOutput::usersKey(std::uint32_t keycode, unsigned coreState) {
    Pending pending;
    pending.job.finalKeycode = keycode;
    pending.job.finalIsUsers = true;
    pending.job.finalState = coreState;
    return pending;
}

void X11TextOutput::sendLater(std::uint32_t keycode, unsigned coreState) { enqueue(usersKey(keycode, coreState)); }

void X11TextOutput::reachedWindowFirst(std::uint32_t keycode, unsigned coreState, bool typesCharacter) {
    // Only the first edit of a hold can be overtaken: the hold began when it was asked for, and
    // every key since then is held.
    if (pending_.empty()) return;
    Pending& edit = pending_.front();
    if (edit.submitted || edit.givenUp || edit.job.finalIsUsers) return;
    const auto behindEdit = pending_.begin() + 1;
    if (typesCharacter) {
        ++edit.job.backspaces;
        const auto at = behindEdit + static_cast<std::ptrdiff_t>(edit.takenBack++);
        pending_.insert(at, usersKey(keycode, coreState));  // `edit` is stale now
        return;
    }
    // The keys taken back so far stay where they are in the window.
    pending_.erase(behindEdit, behindEdit + static_cast<std::ptrdiff_t>(edit.takenBack));
    Completion done = std::move(edit.done);
    if (edit.job.finalKeycode) {
        // A key kept from the application still reaches it.
        edit.job.backspaces = 0;
        edit.job.text.clear();
        edit.takenBack = 0;
        edit.givenUp = true;
    } else {
        pending_.pop_front();
    }
    loop_.post([done = std::move(done)] {
        if (done) done({platform::EditOutcome::failed, "skip=typed-ahead"});
    });
    postRun();  // with nothing left to type, the user's keys are let go
}

void X11TextOutput::enqueue(Pending pending) {
    idleSince_.reset();
    pending_.push_back(std::move(pending));
    postRun();
}

void X11TextOutput::postRun() {
    std::weak_ptr<bool> alive = alive_;
    loop_.post([this, alive] {
        if (auto live = alive.lock(); live && *live) run();
    });
}

void X11TextOutput::run() {
    timer_.reset();
    std::optional<double> next;
    while (true) {
        // Keys the connection has already read may have reached the window before the next edit:
        // they are looked at (reachedWindowFirst) before it is typed.
        if (!pending_.empty() && !pending_.front().submitted && !pending_.front().job.finalIsUsers && afterTyping_)
            afterTyping_();
        if (!pending_.empty() && !pending_.front().submitted) {
            pending_.front().submitted = true;
            pending_.front().droppedBefore = typer_.charactersDropped();
            typer_.submit(pending_.front().job);
        }
        next = typer_.runDue();
        if (pending_.empty() || !pending_.front().submitted || !typer_.idle()) break;
        // The front job is typed: report it on a later turn.
        Pending finished = std::move(pending_.front());
        pending_.pop_front();
        platform::EditResult result;
        if (typer_.charactersDropped() > finished.droppedBefore) {
            result.outcome = platform::EditOutcome::failed;
            result.detail = "no spare keycode to type with";
        }
        loop_.post([done = std::move(finished.done), result] {
            if (done) done(result);
        });
    }
    if (afterTyping_) afterTyping_();
    if (pending_.empty()) {
        if (const auto look = releaseHeldKeysWhenArrived(); look && (!next || *look < *next)) next = look;
    }
    if (next) schedule(*next);
}

std::optional<double> X11TextOutput::releaseHeldKeysWhenArrived() {
    if (!keys_.holdingUserKeys()) return std::nullopt;
    const double now = steadySeconds();
    // Set at the first look with an empty queue. If that is at 10.0 s, looks follow every 5 ms,
    // and from 11.0 s on the keys are released even if some of ours never arrived.
    if (!idleSince_) idleSince_ = now;
    // A key of the user's pressed before ours arrive would overtake them.
    if (keys_.ownKeysInFlight() && now - *idleSince_ < kArrivalTimeoutSeconds) return now + 0.005;
    keys_.releaseUserKeys();
    idleSince_.reset();
    return std::nullopt;
}

void X11TextOutput::schedule(double at) {
    const double delay = std::max(0.0, at - steadySeconds());
    std::weak_ptr<bool> alive = alive_;
    timer_ = loop_.after(delay, [this, alive] {
        if (auto live = alive.lock(); live && *live) run();
    });
}

}  // namespace tolva::x11
