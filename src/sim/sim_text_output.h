#pragma once

#include <cstddef>

#include "platform/text_output.h"
#include "sim/sim_event_taps.h"
#include "sim/sim_key_source.h"
#include "sim/sim_main_queue.h"

namespace tolva::sim {

// Types into the simulated desktop's front application with synthesized key events, marked as the
// program's own and without modifier flags: one Delete press per character to remove, one key press
// per extended grapheme cluster carrying it as its text, then the following key. Inside a key
// callback the events enter the stream right after the key source's tap (before the key being
// handled reaches the application); otherwise they start at the head of the stream. An event that
// cannot be created is left out and makes the edit fail; typing stops at the first character that
// cannot be made. The completion runs on the next turn of the main queue.
class SimTextOutput final : public platform::TextOutput {
public:
    SimTextOutput(SimEventTaps& taps, SimKeySource& keys, SimMainQueue& queue)
        : taps_(taps), keys_(keys), queue_(queue) {}

    void replaceBeforeCaret(const platform::TextEdit& edit, Completion done) override;
    bool isBusy() const override { return pending_ > 0; }

    std::size_t edits() const { return edits_; }
    const platform::TextEdit& lastEdit() const { return lastEdit_; }

private:
    bool post(std::uint16_t keyCode, bool keyDown, const std::u16string* text);

    SimEventTaps& taps_;
    SimKeySource& keys_;
    SimMainQueue& queue_;
    std::size_t pending_ = 0;
    std::size_t edits_ = 0;
    platform::TextEdit lastEdit_;
};

}  // namespace tolva::sim
