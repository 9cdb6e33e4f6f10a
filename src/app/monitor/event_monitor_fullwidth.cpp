#include "app/monitor/event_monitor.h"
#include "app/monitor/fullwidth.h"
#include "app/monitor/self_event_marker.h"

// Where full-width letters and digits are folded to ASCII: in the head tap
// before a key is classified, and in a second tap at the tail of the stream,
// which sees key-downs after every other tap (an input method's included).
// A rewrite made while an input method is current re-engages the Chinese
// input source, at most once per 0.8 s across both taps.
namespace tolva::app {
namespace {

using platform::EventType;
namespace ModifierFlags = platform::ModifierFlags;

constexpr platform::EventMask kTailTapMask = platform::maskOf(EventType::keyDown);
static_assert(kTailTapMask == 0x400);

}  // namespace

void EventMonitor::ensureStripTap() {
    if (stripPort_) {
        if (!stripPort_->isEnabled()) stripPort_->setEnabled(true);
        return;
    }
    // Never swallows and never feeds the session; it only rewrites the key's text.
    const auto callback = [this](platform::TapProxy&, EventType type, platform::Event& event) {
        if (type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput) {
            if (stripPort_) stripPort_->setEnabled(true);
            return Disposition::drop;
        }
        if (type == EventType::keyDown) stripFullwidthIfNeeded(event);
        return Disposition::pass;
    };
    platform::EventTapService& taps = desktop_.eventTaps;
    std::unique_ptr<platform::EventTap> tap =
        taps.createTap(platform::TapLocation::session, platform::TapPlacement::tail, kTailTapMask, callback);
    if (!tap) {
        tap = taps.createTap(platform::TapLocation::annotatedSession, platform::TapPlacement::tail,
                             kTailTapMask, callback);
    }
    if (!tap) return;  // tried again by the next ensureRunning()
    stripRunLoopSource_ = taps.addToMainLoop(*tap);
    tap->setEnabled(true);
    stripPort_ = std::move(tap);
}

bool EventMonitor::collapseFullwidthAlphanumerics(platform::Event& event) {
    const std::u16string text = unicodeString(event);
    if (text.empty()) return false;
    const auto collapsed = collapsedFullwidthAlphanumerics(text);
    if (!collapsed) return false;
    event.setUnicodeString(*collapsed);
    return true;
}

void EventMonitor::afterHeadTapFullwidthRewrite(platform::EventFlags flags) {
    if (typingRawKeys(flags)) return;
    if (claimFullwidthReengage(lastFullwidthReengageAt_, now())) scheduleInputSourceSwitch();
}

void EventMonitor::stripFullwidthIfNeeded(platform::Event& event) {
    if (applying_ || event.userData() == kSelfEventMarker) return;
    const platform::EventFlags flags = event.flags();
    if ((flags & (ModifierFlags::control | ModifierFlags::command)) != 0) return;
    if (!collapseFullwidthAlphanumerics(event)) return;
    lastKeyNote_ = "fullwidth→half (tail)";
    afterHeadTapFullwidthRewrite(flags);  // the same re-engage, sharing the throttle
}

}  // namespace tolva::app
