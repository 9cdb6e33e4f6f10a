#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "platform/key_source.h"
#include "sim/event_tap_service.h"
#include "sim/sim_event_taps.h"

namespace tolva::sim {

// The simulated desktop's keys as a key source: a tap at the head of its event stream (at the
// annotated-session location when the session one is refused) that reports key-downs and mouse
// downs to the listener and drops the keys it keeps. Like a desktop with macOS key conventions, the
// editing modifier is Command (super). A key source that can keep only some keys is simulated with
// setKeepableOnly().
class SimKeySource final : public platform::KeySource {
public:
    explicit SimKeySource(SimEventTaps& taps) : taps_(taps) {}
    ~SimKeySource() override { stop(); }
    SimKeySource(const SimKeySource&) = delete;
    SimKeySource& operator=(const SimKeySource&) = delete;

    bool start(platform::KeyListener& listener) override;
    void stop() override;
    bool isRunning() const override { return tap_ && tap_->isEnabled(); }
    void keepOnly(std::span<const platform::KeyChord> chords) override { wanted_.assign(chords.begin(), chords.end()); }
    std::vector<platform::KeyChord> unclaimedChords() const override;
    platform::Modifier editingModifier() const override { return platform::Modifier::super; }

    // Simulates a source that can keep only keys claimed in advance: from now on a key press is
    // keepable only when it matches a chord of the current keepOnly() set. Nothing: every key.
    void setKeepableOnlyWhenClaimed(bool onlyClaimed) { onlyClaimed_ = onlyClaimed; }
    // Keys that can never be claimed, as when another program holds their grab.
    void setUnclaimable(std::vector<platform::KeyId> keys) { unclaimable_ = std::move(keys); }
    const std::vector<platform::KeyChord>& wantedChords() const { return wanted_; }

    // The proxy of the tap callback that is running, for output that must follow the current key;
    // null outside a callback.
    TapProxy* runningProxy() const { return proxy_; }

    // The key event a key-down of the simulated keyboard stands for.
    static platform::KeyEvent keyEventOf(const Event& event);
    // The key code of the simulated keyboard for a key (0 for `other` without a known letter).
    static std::uint16_t keyCodeOf(const platform::KeyEvent& key);

private:
    TapDisposition handle(TapProxy& proxy, EventType type, Event& event);
    bool claimed(const platform::KeyEvent& key) const;

    SimEventTaps& taps_;
    platform::KeyListener* listener_ = nullptr;
    std::unique_ptr<EventTap> tap_;
    std::unique_ptr<TapLoopSource> loopSource_;
    std::vector<platform::KeyChord> wanted_;
    bool onlyClaimed_ = false;
    std::vector<platform::KeyId> unclaimable_;
    TapProxy* proxy_ = nullptr;
};

}  // namespace tolva::sim
