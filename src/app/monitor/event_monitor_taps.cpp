/*
 * Creates the event tap whose events go to handle(), switches it back on when it is found
 * disabled, and releases it together with the tail tap. ensureRunning() may be called repeatedly:
 * while port_ is set it only re-enables that tap, otherwise it builds a new one. Either way the
 * tail tap comes second, and its failure does not change the result, because isTapRunning_ follows
 * the head tap alone. stop() empties both ports, so a later ensureRunning() starts from scratch.
 */
#include "app/monitor/event_monitor.h"

// Setting up, recovering and tearing down the head tap.
namespace tolva::app {
namespace {

using platform::EventType;
using platform::maskOf;

// Left, right and other mouse down, key down and flags changed.
constexpr platform::EventMask kHeadTapMask =
    maskOf(EventType::leftMouseDown) | maskOf(EventType::rightMouseDown) | maskOf(EventType::keyDown) |
    maskOf(EventType::flagsChanged) | maskOf(EventType::otherMouseDown);
static_assert(kHeadTapMask == 0x200140A);

}  // namespace

bool EventMonitor::ensureRunning() {
    if (port_) {
        if (!port_->isEnabled()) port_->setEnabled(true);
        ensureStripTap();
        isTapRunning_ = port_->isEnabled();
        return isTapRunning_;
    }
    // Asked only when a tap has to be created; without the permission nothing is built and the
    // next call asks again.
    if (!desktop_.accessibility.isProcessTrusted()) {
        isTapRunning_ = false;
        return false;
    }
    // The callback holds a bare this, so the tap must not outlive the monitor.
    const auto callback = [this](platform::TapProxy& proxy, EventType type, platform::Event& event) {
        return handle(type, event, proxy);
    };
    platform::EventTapService& taps = desktop_.eventTaps;
    std::unique_ptr<platform::EventTap> tap =
        taps.createTap(platform::TapLocation::session, platform::TapPlacement::head, kHeadTapMask, callback);
    if (!tap) {
        tap = taps.createTap(platform::TapLocation::annotatedSession, platform::TapPlacement::head,
                             kHeadTapMask, callback);
    }
    if (!tap) {
        isTapRunning_ = false;
        return false;
    }
    runLoopSource_ = taps.addToMainLoop(*tap);
    tap->setEnabled(true);
    port_ = std::move(tap);
    ensureStripTap();
    isTapRunning_ = true;
    return true;
}

void EventMonitor::stop() {
    platform::EventTapService& taps = desktop_.eventTaps;
    if (port_) port_->setEnabled(false);
    if (runLoopSource_) taps.removeFromMainLoop(*runLoopSource_);
    runLoopSource_.reset();
    port_.reset();
    if (stripPort_) stripPort_->setEnabled(false);
    if (stripRunLoopSource_) taps.removeFromMainLoop(*stripRunLoopSource_);
    stripRunLoopSource_.reset();
    stripPort_.reset();
    isTapRunning_ = false;
}

}  // namespace tolva::app
