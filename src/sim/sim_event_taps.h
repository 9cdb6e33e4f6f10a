#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sim/event_tap_service.h"
#include "sim/sim_event.h"
#include "sim/sim_main_queue.h"

namespace tolva::sim {

// The event stream of the simulated desktop and its taps. An event enters at
// the start of the stream, visits every enabled tap that is on the main loop
// and asks for its type (head taps first, the newest head tap foremost, then
// tail taps in order of creation), and reaches the delivery function unless a
// tap drops it. Events posted inside a callback wait until the current event
// is through; posting through a proxy resumes after the posting tap, posting
// to the system starts again at the head. Posts made outside any callback are
// delivered on the next turn of the main queue, as the real stream does.
class SimEventTaps final : public EventTapService {
public:
    struct TapInfo {
        TapLocation location;
        TapPlacement placement;
        EventMask mask;
        bool enabled;
        bool onMainLoop;
    };

    explicit SimEventTaps(SimMainQueue& mainQueue);
    ~SimEventTaps() override;
    SimEventTaps(const SimEventTaps&) = delete;
    SimEventTaps& operator=(const SimEventTaps&) = delete;

    void setDelivery(std::function<void(const SimEvent&)> deliver);

    // An event from the keyboard or mouse. Returns once it and everything
    // posted while it passed are delivered or dropped.
    void inject(const SimEvent& event);

    // The system disables every tap at this placement and sends each the
    // notice `reason` (tapDisabledByTimeout or tapDisabledByUserInput).
    void disableBySystem(TapPlacement placement, EventType reason);

    // The system disables the taps at this placement without telling them.
    void disableSilently(TapPlacement placement);

    // Live taps in stream order.
    std::vector<TapInfo> taps() const;

    // Failures to simulate.
    void setRefused(TapLocation location, bool refused);
    void setEventCreationBudget(std::optional<std::size_t> remaining) { creationBudget_ = remaining; }
    void setCopyFails(bool fails) { copyFails_ = fails; }

    std::size_t postedThroughProxy() const { return postedThroughProxy_; }
    std::size_t postedToSystem() const { return postedToSystem_; }

    std::unique_ptr<EventTap> createTap(TapLocation location, TapPlacement placement, EventMask mask,
                                        TapCallback callback) override;
    std::unique_ptr<TapLoopSource> addToMainLoop(EventTap& tap) override;
    void removeFromMainLoop(TapLoopSource& source) override;
    std::unique_ptr<Event> createKeyboardEvent(std::uint16_t keyCode, bool keyDown) override;
    std::unique_ptr<Event> copyEvent(const Event& event) override;
    void postThroughProxy(TapProxy& proxy, const Event& event) override;
    void postToSystem(const Event& event) override;

    struct TapState;
    struct Chain;

private:
    struct Pending {
        SimEvent event;
        std::uint64_t resumeAfterTap = 0;  // 0: from the start of the stream
    };

    void enqueue(const Event& event, std::uint64_t resumeAfterTap);
    void drain();
    void traverse(Pending& pending);

    SimMainQueue& mainQueue_;
    std::shared_ptr<Chain> chain_;
    std::function<void(const SimEvent&)> deliver_;
    std::deque<Pending> pending_;
    bool draining_ = false;
    bool drainScheduled_ = false;
    bool refusedSession_ = false;
    bool refusedAnnotated_ = false;
    std::optional<std::size_t> creationBudget_;
    bool copyFails_ = false;
    std::size_t postedThroughProxy_ = 0;
    std::size_t postedToSystem_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolva::sim
