#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "sim/event.h"

namespace tolva::sim {

// Where in the event stream a tap is placed.
enum class TapLocation { session, annotatedSession };
enum class TapPlacement { head, tail };

// What a tap callback does with the event it was given (changed or not).
enum class TapDisposition { pass, drop };

// Identifies the tap whose callback is running; events posted through it
// enter the stream right after that tap and never come back to it.
class TapProxy {
public:
    virtual ~TapProxy() = default;

protected:
    TapProxy() = default;
    TapProxy(const TapProxy&) = default;
    TapProxy& operator=(const TapProxy&) = default;
};

using TapCallback = std::function<TapDisposition(TapProxy& proxy, EventType type, Event& event)>;

// An active event tap. Its callback runs on the main thread once the tap is
// added to the main loop and enabled. Destroying it removes it.
class EventTap {
public:
    virtual ~EventTap() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;

protected:
    EventTap() = default;
};

// A tap's attachment to the main loop (its run-loop source).
class TapLoopSource {
public:
    virtual ~TapLoopSource() = default;

protected:
    TapLoopSource() = default;
};

// Event taps, synthesized keyboard events and posting.
class EventTapService {
public:
    virtual ~EventTapService() = default;

    // An active tap (it may change and drop events) for the types in `mask`;
    // null when the system refuses it.
    virtual std::unique_ptr<EventTap> createTap(TapLocation location, TapPlacement placement, EventMask mask,
                                                TapCallback callback) = 0;

    virtual std::unique_ptr<TapLoopSource> addToMainLoop(EventTap& tap) = 0;
    virtual void removeFromMainLoop(TapLoopSource& source) = 0;

    // A key-down or key-up event without event source; null when it cannot be made.
    virtual std::unique_ptr<Event> createKeyboardEvent(std::uint16_t keyCode, bool keyDown) = 0;

    // A copy of the event, user-data field included; null when it cannot be made.
    virtual std::unique_ptr<Event> copyEvent(const Event& event) = 0;

    // Posts right after the tap that `proxy` stands for.
    virtual void postThroughProxy(TapProxy& proxy, const Event& event) = 0;

    // Posts at the start of the system's event stream: the event passes every tap again.
    virtual void postToSystem(const Event& event) = 0;

protected:
    EventTapService() = default;
};

}  // namespace tolva::sim
