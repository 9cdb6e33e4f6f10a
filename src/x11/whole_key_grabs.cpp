/*
 * Grabs whole keys on the root window and keeps a history, by request serial, of which keys were
 * grabbed when. take() opens a span of serials and releaseAll() closes it; suspend() and resume()
 * cut a gap for one key out of it. matchedAt() answers from that history alone, so it can still
 * judge a press that is read from the queue after the grabs have changed.
 */
#include "x11/whole_key_grabs.h"

#include <X11/Xlib.h>

#include <algorithm>

#include "x11/x11_error_trap.h"

namespace tolva::x11 {

WholeKeyGrabs::WholeKeyGrabs(Display* display) : display_(display) {}

WholeKeyGrabs::~WholeKeyGrabs() { releaseAll(); }

std::vector<std::uint32_t> WholeKeyGrabs::take(const std::vector<std::uint32_t>& keycodes) {
    if (holding() || keycodes.empty()) return {};
    const Window root = XDefaultRootWindow(display_);
    std::vector<std::uint32_t> refused;
    unsigned long from = 0;
    {
        // One request a key, in order: a refusal's serial tells its key.
        X11ErrorTrap trap(display_);
        // Read after the trap's constructor, whose XSync uses up a serial; taken earlier, the
        // indexes below would be off.
        from = NextRequest(display_);
        for (std::uint32_t keycode : keycodes)
            XGrabKey(display_, static_cast<int>(keycode), AnyModifier, root, False, GrabModeAsync, GrabModeSync);
        // errors() syncs first, so the refusals have arrived. With `from` 500 and keycodes 24, 25,
        // 26, an error with serial 501 gives index 1: 25 was refused, 24 and 26 are held.
        for (const X11Error& error : trap.errors())
            if (error.serial >= from && error.serial - from < keycodes.size())
                refused.push_back(keycodes[error.serial - from]);
    }
    std::sort(refused.begin(), refused.end());
    for (std::uint32_t keycode : keycodes)
        if (!std::binary_search(refused.begin(), refused.end(), keycode)) held_.push_back(keycode);
    std::sort(held_.begin(), held_.end());
    spans_.push_back({held_, from, std::nullopt});
    if (spans_.size() > kSpansKept) spans_.pop_front();
    return refused;
}

void WholeKeyGrabs::releaseAll() {
    if (!holding()) return;
    const Window root = XDefaultRootWindow(display_);
    if (!spans_.empty() && !spans_.back().to) spans_.back().to = NextRequest(display_);
    for (std::uint32_t keycode : held_) XUngrabKey(display_, static_cast<int>(keycode), AnyModifier, root);
    held_.clear();
    // A gap left open would make matchedAt() deny presses of that key even after a later take().
    for (Gap& gap : gaps_)
        if (!gap.to) gap.to = NextRequest(display_);
    XFlush(display_);
}

bool WholeKeyGrabs::holds(std::uint32_t keycode) const {
    return std::binary_search(held_.begin(), held_.end(), keycode);
}

void WholeKeyGrabs::suspend(std::uint32_t keycode) {
    if (!holds(keycode)) return;
    // Recorded before the ungrab is issued, so `from` is the ungrab's own serial: if that is 700
    // and resume() grabs again at 704, presses reported at 700 to 703 do not match.
    gaps_.push_back({keycode, NextRequest(display_), std::nullopt});
    if (gaps_.size() > kGapsKept) gaps_.pop_front();
    XUngrabKey(display_, static_cast<int>(keycode), AnyModifier, XDefaultRootWindow(display_));
}

void WholeKeyGrabs::resume(std::uint32_t keycode) {
    auto gap = std::find_if(gaps_.rbegin(), gaps_.rend(), [&](const Gap& g) { return g.keycode == keycode && !g.to; });
    if (gap == gaps_.rend()) return;
    gap->to = NextRequest(display_);
    if (holds(keycode))
        XGrabKey(display_, static_cast<int>(keycode), AnyModifier, XDefaultRootWindow(display_), False, GrabModeAsync,
                 GrabModeSync);
}

bool WholeKeyGrabs::matchedAt(std::uint32_t keycode, unsigned long serial) const {
    const bool inGap = std::any_of(gaps_.begin(), gaps_.end(), [&](const Gap& gap) {
        return gap.keycode == keycode && serial >= gap.from && (!gap.to || serial < *gap.to);
    });
    return !inGap && std::any_of(spans_.begin(), spans_.end(), [&](const Span& span) {
        return serial >= span.from && (!span.to || serial < *span.to) &&
               std::binary_search(span.keycodes.begin(), span.keycodes.end(), keycode);
    });
}

}  // namespace tolva::x11
