#include <string>

#include "app/monitor/event_monitor.h"
#include "app/monitor/self_event_marker.h"
#include "app/model/settings_store.h"
#include "platform/key_codes.h"
#include "platform/text.h"

// Typing a replacement into the focused application: Delete presses for the
// characters to remove, then one key press per character of the new text.
namespace tolva::app {
namespace {

// Keeps `applying` true until the replacement is out, on every way out.
class ApplyingScope {
public:
    explicit ApplyingScope(bool& applying) : applying_(applying) { applying_ = true; }
    ~ApplyingScope() { applying_ = false; }
    ApplyingScope(const ApplyingScope&) = delete;
    ApplyingScope& operator=(const ApplyingScope&) = delete;

private:
    bool& applying_;
};

void prepare(platform::Event& event) {
    event.setFlags(0);
    event.setUserData(kSelfEventMarker);
}

}  // namespace

void EventMonitor::apply(const InputResult& result, bool switchAfterwards) {
    if (!result.replacement) return;
    const Replacement& replacement = *result.replacement;
    ++converts_;
    lastKeyNote_ = "convert del=" + std::to_string(replacement.deleteCount) + " -> " + replacement.insert;
    ApplyingScope applying(applying_);
    platform::EventTapService& taps = desktop_.eventTaps;
    for (std::ptrdiff_t i = 0; i < replacement.deleteCount; ++i) {
        for (const bool keyDown : {true, false}) {
            std::unique_ptr<platform::Event> press =
                taps.createKeyboardEvent(platform::KeyCode::deleteKey, keyDown);
            if (!press) continue;
            prepare(*press);
            post(*press);
        }
    }
    postText(replacement.insert);
    // A conversion that can be undone went to the application in front.
    if (session_.canUndo()) undoTarget_ = desktop_.workspace.frontmostApplication();
    refreshCanUndo();
    if (switchAfterwards && settings_.switchToChineseIME()) scheduleInputSourceSwitch();
}

void EventMonitor::applyUndo(const InputResult& result) {
    if (!result.replacement) return;
    // A switch still queued for the undone conversion must not run.
    ++undoneConversions_;
    // An input method current now was made current by the switch after the
    // conversion (any key since would have ended the record). It would
    // compose the restored keys, so the plain layout comes back first, and the
    // user goes on typing on it.
    if (!typingRawKeys(0) && inputSourceReturn_) {
        inputSourceReturn_();
        imeBlocked_ = !typingRawKeys(0);
    }
    apply(result, false);
}

void EventMonitor::postText(std::string_view text) {
    const std::u16string units = platform::utf16FromUtf8(text);
    platform::EventTapService& taps = desktop_.eventTaps;
    for (std::u16string_view character : platform::graphemeClusters(units)) {
        std::unique_ptr<platform::Event> down = taps.createKeyboardEvent(platform::KeyCode::a, true);
        if (!down) return;
        down->setUnicodeString(character);
        prepare(*down);
        post(*down);
        if (std::unique_ptr<platform::Event> up = taps.createKeyboardEvent(platform::KeyCode::a, false)) {
            prepare(*up);
            post(*up);
        }
    }
}

// Inside a tap callback the event goes in right after this tap and never
// comes back to it; from the timer or a menu it starts at the head of the
// stream and is recognised there by its marker.
void EventMonitor::post(const platform::Event& event) {
    if (proxy_ != nullptr) {
        desktop_.eventTaps.postThroughProxy(*proxy_, event);
    } else {
        desktop_.eventTaps.postToSystem(event);
    }
}

void EventMonitor::scheduleInputSourceSwitch() {
    std::optional<platform::RunningApplication> restore = desktop_.workspace.frontmostApplication();
    desktop_.mainQueue.async([weakSelf = std::weak_ptr<EventMonitor*>(self_), restore = std::move(restore),
                              undone = undoneConversions_] {
        const std::shared_ptr<EventMonitor*> self = weakSelf.lock();
        if (!self) return;
        EventMonitor& monitor = **self;
        if (monitor.undoneConversions_ != undone) return;
        if (monitor.inputSourceSwitch_) monitor.inputSourceSwitch_(restore);
        monitor.imeBlocked_ = !monitor.typingRawKeys(0);
    });
}

}  // namespace tolva::app
