/*
 * Turns one text edit into a run of synthesized key events: deletions first, then the inserted
 * characters, then the optional following key. The events are posted before replaceBeforeCaret
 * returns, while the result reaches the caller later through the main queue. Failures are gathered
 * on the way and reported once, and events already posted are not taken back.
 */
#include "sim/sim_text_output.h"

#include <string>
#include <utility>

#include "platform/text.h"
#include "sim/key_codes.h"
#include "sim/sim_own_event_marker.h"

namespace tolva::sim {

bool SimTextOutput::post(std::uint16_t keyCode, bool keyDown, const std::u16string* text) {
    std::unique_ptr<Event> event = taps_.createKeyboardEvent(keyCode, keyDown);
    if (!event) return false;
    if (text != nullptr) event->setUnicodeString(*text);
    event->setFlags(0);
    event->setUserData(kOwnEventMarker);
    // A running proxy means a key callback is in progress.
    if (TapProxy* proxy = keys_.runningProxy()) {
        taps_.postThroughProxy(*proxy, *event);
    } else {
        taps_.postToSystem(*event);
    }
    return true;
}

void SimTextOutput::replaceBeforeCaret(const platform::TextEdit& edit, Completion done) {
    ++edits_;
    lastEdit_ = edit;
    // Counts single events, not keys: a Delete whose press and release both fail adds 2. Deleting
    // 2 characters and inserting "ab" posts 8 events when none fails.
    std::size_t missing = 0;
    for (std::size_t i = 0; i < edit.deleteCount; ++i) {
        for (const bool keyDown : {true, false}) missing += post(KeyCode::deleteKey, keyDown, nullptr) ? 0 : 1;
    }
    bool typed = true;
    const std::u16string units = platform::utf16FromUtf8(edit.insert);
    for (std::u16string_view character : platform::graphemeClusters(units)) {
        const std::u16string text(character);
        if (!post(KeyCode::a, true, &text)) {
            typed = false;
            break;
        }
        missing += post(KeyCode::a, false, &text) ? 0 : 1;
    }
    if (typed && edit.thenKey) {
        const std::u16string text = platform::utf16FromUtf8(edit.thenKey->text);
        const std::uint16_t code = SimKeySource::keyCodeOf(*edit.thenKey);
        if (!post(code, true, &text)) typed = false;
        // The release is tried even if the press failed.
        missing += post(code, false, &text) ? 0 : 1;
    }
    platform::EditResult result;
    if (!typed || missing > 0) {
        result.outcome = platform::EditOutcome::failed;
        result.detail = typed ? "some key events could not be made" : "typing stopped: a key event could not be made";
    }
    // Raised before queuing and lowered before done runs, so isBusy covers the wait, yet done sees
    // false unless another edit is pending. The block captures this, so the object must live until
    // it has run.
    ++pending_;
    queue_.async([this, done = std::move(done), result] {
        --pending_;
        if (done) done(result);
    });
}

}  // namespace tolva::sim
