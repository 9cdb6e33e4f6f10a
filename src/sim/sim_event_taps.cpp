/*
 * Passes simulated events through an ordered list of taps and hands the survivors to the delivery
 * function. Injected and posted events share the pending_ queue, which drain empties front first
 * through traverse; inject drains at once, while enqueue leaves it to a later turn of the main
 * queue. The list, the tap handles and the loop sources share each TapState, so a flag changed
 * through a handle counts from the next step of a running traversal. A tap receives stream events
 * once createTap and addToMainLoop have both run.
 */
#include "sim/sim_event_taps.h"

#include <algorithm>

#include "sim/us_keyboard.h"

namespace tolva::sim {

struct SimEventTaps::TapState {
    std::uint64_t id = 0;
    TapLocation location = TapLocation::session;
    TapPlacement placement = TapPlacement::head;
    EventMask mask = 0;
    TapCallback callback;
    bool enabled = false;
    bool onMainLoop = false;
};

struct SimEventTaps::Chain {
    std::vector<std::shared_ptr<TapState>> taps;  // stream order
    // Ids start at 1 because 0 in a pending event means the start of the stream.
    std::uint64_t nextId = 1;

    void remove(std::uint64_t id) {
        std::erase_if(taps, [id](const std::shared_ptr<TapState>& tap) { return tap->id == id; });
    }
};

namespace {

// The caller's ownership of a tap: destroying it takes the tap out of the stream. The chain is
// held weakly, so a tap may outlive the service, and its destructor then has nothing to remove.
class SimTap final : public EventTap {
public:
    SimTap(std::weak_ptr<SimEventTaps::Chain> chain, std::shared_ptr<SimEventTaps::TapState> state)
        : chain_(std::move(chain)), state_(std::move(state)) {}
    ~SimTap() override {
        if (auto chain = chain_.lock()) chain->remove(state_->id);
    }
    void setEnabled(bool enabled) override { state_->enabled = enabled; }
    bool isEnabled() const override { return state_->enabled; }
    SimEventTaps::TapState& state() { return *state_; }
    const std::shared_ptr<SimEventTaps::TapState>& shared() const { return state_; }

private:
    std::weak_ptr<SimEventTaps::Chain> chain_;
    std::shared_ptr<SimEventTaps::TapState> state_;
};

class SimLoopSource final : public TapLoopSource {
public:
    explicit SimLoopSource(std::shared_ptr<SimEventTaps::TapState> state) : state_(std::move(state)) {}
    // Clears the flag through the shared state, which this source keeps alive even after the tap
    // itself is destroyed.
    void remove() { state_->onMainLoop = false; }

private:
    std::shared_ptr<SimEventTaps::TapState> state_;
};

class SimTapProxy final : public TapProxy {
public:
    explicit SimTapProxy(std::uint64_t tapId) : tapId_(tapId) {}
    std::uint64_t tapId() const { return tapId_; }

private:
    std::uint64_t tapId_;
};

// Events of this desktop are SimEvents; another kind is read field by field.
SimEvent simEventFrom(const Event& event) {
    if (const auto* sim = dynamic_cast<const SimEvent*>(&event)) return *sim;
    // The interface exposes no event type or click position, so the copy counts as a key press
    // with no caret, and its text is limited to kKeyTextCapacity units.
    char16_t units[kKeyTextCapacity];
    const std::size_t count = event.unicodeString(units);
    SimEvent copy = SimEvent::key(event.keyCode(), true, event.flags(), std::u16string(units, count));
    copy.setUserData(event.userData());
    return copy;
}

}  // namespace

SimEventTaps::SimEventTaps(SimMainQueue& mainQueue) : mainQueue_(mainQueue), chain_(std::make_shared<Chain>()) {}

SimEventTaps::~SimEventTaps() { *alive_ = false; }

void SimEventTaps::setDelivery(std::function<void(const SimEvent&)> deliver) { deliver_ = std::move(deliver); }

void SimEventTaps::inject(const SimEvent& event) {
    // The event goes behind those already waiting, so earlier posts are delivered first. Inside a
    // callback the nested drain returns at once and the outer loop picks the event up.
    pending_.push_back({event, 0});
    drain();
}

void SimEventTaps::disableBySystem(TapPlacement placement, EventType reason) {
    // Callbacks may create or destroy taps, so the loop runs over a copy whose shared pointers
    // keep each state alive.
    const std::vector<std::shared_ptr<TapState>> taps = chain_->taps;
    for (const auto& tap : taps) {
        if (tap->placement != placement) continue;
        // Disabling comes before the notice, so a callback that enables its tap again has the last
        // word. The notice ignores the mask and the main loop flag.
        tap->enabled = false;
        SimEvent notice = SimEvent::ofType(reason);
        SimTapProxy proxy(tap->id);
        if (tap->callback) tap->callback(proxy, reason, notice);
    }
    // Delivers what the callbacks posted without waiting for the scheduled turn, which then finds
    // the queue empty.
    drain();
}

void SimEventTaps::disableSilently(TapPlacement placement) {
    for (const auto& tap : chain_->taps) {
        if (tap->placement == placement) tap->enabled = false;
    }
}

std::vector<SimEventTaps::TapInfo> SimEventTaps::taps() const {
    std::vector<TapInfo> infos;
    for (const auto& tap : chain_->taps) {
        infos.push_back({tap->location, tap->placement, tap->mask, tap->enabled, tap->onMainLoop});
    }
    return infos;
}

void SimEventTaps::setRefused(TapLocation location, bool refused) {
    (location == TapLocation::session ? refusedSession_ : refusedAnnotated_) = refused;
}

std::unique_ptr<EventTap> SimEventTaps::createTap(TapLocation location, TapPlacement placement, EventMask mask,
                                                  TapCallback callback) {
    if (location == TapLocation::session ? refusedSession_ : refusedAnnotated_) return nullptr;
    auto state = std::make_shared<TapState>();
    state->id = chain_->nextId++;
    state->location = location;
    state->placement = placement;
    state->mask = mask;
    state->callback = std::move(callback);
    state->enabled = true;  // a new tap is enabled; it sees nothing until it is on the main loop
    auto& taps = chain_->taps;
    taps.push_back(state);
    // Moves the new last element to the front and keeps the order of the rest. Creating head 1,
    // tail 2 and head 3 gives 1, then 1 2, then 3 1 2.
    if (placement == TapPlacement::head) std::rotate(taps.begin(), taps.end() - 1, taps.end());
    return std::make_unique<SimTap>(chain_, std::move(state));
}

std::unique_ptr<TapLoopSource> SimEventTaps::addToMainLoop(EventTap& tap) {
    auto& simTap = dynamic_cast<SimTap&>(tap);
    simTap.state().onMainLoop = true;
    return std::make_unique<SimLoopSource>(simTap.shared());
}

void SimEventTaps::removeFromMainLoop(TapLoopSource& source) { dynamic_cast<SimLoopSource&>(source).remove(); }

std::unique_ptr<Event> SimEventTaps::createKeyboardEvent(std::uint16_t keyCode, bool keyDown) {
    // An absent budget means no limit. A budget of 2 lets two calls succeed, and later ones return
    // null until it is set again.
    if (creationBudget_) {
        if (*creationBudget_ == 0) return nullptr;
        --*creationBudget_;
    }
    return std::make_unique<SimEvent>(SimEvent::key(keyCode, keyDown, 0, UsKeyboard::textOf(keyCode, false)));
}

std::unique_ptr<Event> SimEventTaps::copyEvent(const Event& event) {
    if (copyFails_) return nullptr;
    return std::make_unique<SimEvent>(simEventFrom(event));
}

void SimEventTaps::postThroughProxy(TapProxy& proxy, const Event& event) {
    ++postedThroughProxy_;
    // The proxy must be one made here, since the reference cast throws std::bad_cast for another
    // type.
    enqueue(event, dynamic_cast<SimTapProxy&>(proxy).tapId());
}

void SimEventTaps::postToSystem(const Event& event) {
    ++postedToSystem_;
    enqueue(event, 0);
}

void SimEventTaps::enqueue(const Event& event, std::uint64_t resumeAfterTap) {
    // Stores a copy, so the caller may change or destroy its event right after posting.
    pending_.push_back({simEventFrom(event), resumeAfterTap});
    // A running drain will reach the new entry itself, and one scheduled turn serves any number of
    // posts.
    if (draining_ || drainScheduled_) return;
    drainScheduled_ = true;
    mainQueue_.async([this, alive = std::weak_ptr<bool>(alive_)] {
        // The queued task can outlive this object, so it checks the flag before touching a member.
        // The destructor sets it to false, and the weak pointer expires with the last owner.
        if (auto flag = alive.lock(); !flag || !*flag) return;
        drainScheduled_ = false;
        drain();
    });
}

void SimEventTaps::drain() {
    // Keeps traversals from nesting: an event posted or injected by a callback waits until the
    // current one is through.
    if (draining_) return;
    draining_ = true;
    while (!pending_.empty()) {
        Pending next = std::move(pending_.front());
        // The entry leaves the queue before its callbacks run, since they may append to it.
        pending_.pop_front();
        traverse(next);
    }
    draining_ = false;
}

void SimEventTaps::traverse(Pending& pending) {
    // Taps created during this traversal are not in the copy and miss the event. The copy also
    // keeps a callback alive while it destroys its own tap.
    const std::vector<std::shared_ptr<TapState>> taps = chain_->taps;
    std::size_t start = 0;
    if (pending.resumeAfterTap != 0) {
        auto posting =
            std::find_if(taps.begin(), taps.end(), [&](const auto& tap) { return tap->id == pending.resumeAfterTap; });
        // With taps 3 1 2, a post from tap 1 starts at index 2 and visits tap 2 alone. If the
        // posting tap is gone, the event starts at the head.
        if (posting != taps.end()) start = static_cast<std::size_t>(posting - taps.begin()) + 1;
    }
    // Read once, so masks are tested against the original type even if a callback changes it.
    // Other changes to the event do carry on to later taps and to delivery.
    const EventType type = pending.event.type();
    for (std::size_t i = start; i < taps.size(); ++i) {
        TapState& tap = *taps[i];
        // An earlier callback may have destroyed this tap, which the copied list would not show.
        const bool live = std::any_of(chain_->taps.begin(), chain_->taps.end(),
                                      [&](const auto& state) { return state.get() == &tap; });
        if (!live || !tap.enabled || !tap.onMainLoop || (tap.mask & maskOf(type)) == 0) continue;
        SimTapProxy proxy(tap.id);
        if (tap.callback(proxy, type, pending.event) == TapDisposition::drop) return;
    }
    if (deliver_) deliver_(pending.event);
}

}  // namespace tolva::sim
