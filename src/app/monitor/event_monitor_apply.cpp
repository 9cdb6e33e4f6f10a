#include <string>
#include <utility>
#include <vector>

#include "app/diagnostics/diagnostic_log.h"
#include "app/model/settings_store.h"
#include "app/monitor/event_monitor.h"
#include "app/monitor/fullwidth.h"
#include "app/monitor/input_source_switcher.h"

// Typing a replacement into the focused application through the desktop's text output, what
// follows a conversion, and the keys the monitor may keep.
namespace tolva::app {
namespace {

using platform::KeyChord;
using platform::KeyId;
using platform::Modifier;

}  // namespace

void EventMonitor::apply(const InputResult& result, Trigger trigger, std::optional<platform::KeyEvent> thenKey,
                         std::size_t extraDeletes, bool switchAfterwards) {
    if (!result.replacement) return;
    const Replacement& replacement = *result.replacement;
    // A password prompt may have taken the keyboard since the cached answer: ask again right
    // before typing anything.
    if (roles_.secureInput.probeNow()) {
        if (trigger.kind == "undo") reportUndo(false);
        forgetUndo();
        log(trigger.kind, trigger.buffer, "skip=blocked");
        lastKeyNote_ = trigger.kind + " skip=blocked";
        return;
    }
    ++converts_;
    // An undo types the user's own keys back: notes show them only with typed-text logging on.
    const bool revealsTyped = !switchAfterwards;
    lastKeyNote_ = "convert del=" + std::to_string(replacement.deleteCount) + " -> " +
                   (revealsTyped ? shown(replacement.insert) : replacement.insert);
    platform::TextEdit edit;
    edit.deleteCount = static_cast<std::size_t>(replacement.deleteCount) + extraDeletes;
    edit.insert = replacement.insert;
    edit.thenKey = std::move(thenKey);
    roles_.text.replaceBeforeCaret(edit, [weakSelf = std::weak_ptr<EventMonitor*>(self_),
                                          trigger = std::move(trigger)](const platform::EditResult& outcome) {
        const std::shared_ptr<EventMonitor*> self = weakSelf.lock();
        if (!self) return;
        EventMonitor& monitor = **self;
        const bool applied = outcome.outcome == platform::EditOutcome::applied;
        if (trigger.kind == "undo") monitor.reportUndo(applied);
        if (applied) return;
        // Nothing or only part was typed: an undo would delete text the user typed.
        const std::string detail = outcome.detail.empty() ? "skip=edit-failed" : outcome.detail;
        monitor.forgetUndo();
        monitor.log(trigger.kind, trigger.buffer, detail);
        monitor.lastKeyNote_ = trigger.kind + " " + detail;
        monitor.updateKeptKeys();
    });
    // A conversion that can be undone went to the application in front.
    if (converter_->canUndo()) undoTarget_ = roles_.focus.focusedApplication();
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
    if (!typingRawKeys({})) {
        InputSourceSwitcher::returnToPlainLayout(roles_.inputMethods, methodBeforeSwitch_);
        imeBlocked_ = !typingRawKeys({});
    }
    apply(result, {"undo", ""}, std::nullopt, 0, false);
}

void EventMonitor::scheduleInputSourceSwitch() {
    roles_.loop.post([weakSelf = std::weak_ptr<EventMonitor*>(self_), undone = undoneConversions_] {
        const std::shared_ptr<EventMonitor*> self = weakSelf.lock();
        if (!self) return;
        EventMonitor& monitor = **self;
        if (monitor.undoneConversions_ != undone) return;
        if (auto before = InputSourceSwitcher::switchToChinese(monitor.roles_.inputMethods)) {
            monitor.methodBeforeSwitch_ = std::move(before);
        }
        monitor.imeBlocked_ = !monitor.typingRawKeys({});
    });
}

// A fold made while an input method is current re-engages the Chinese input method, at most once
// per 0.8 s.
void EventMonitor::afterFullwidthFold(platform::Modifiers modifiers) {
    if (typingRawKeys(modifiers)) return;
    if (claimFullwidthReengage(lastFullwidthReengageAt_, now())) scheduleInputSourceSwitch();
}

void EventMonitor::updateKeptKeys() {
    std::vector<KeyChord> keys = {
        {KeyId::other, 'c', Modifier::control | Modifier::alt},
        {KeyId::other, 'z', Modifier::control | Modifier::alt},
    };
    const std::string buf = converter_->buffer();
    if (!buf.empty() && buf.back() == ' ') {
        keys.push_back({KeyId::space, 0, {}});
        keys.push_back({KeyId::space, 0, Modifier::shift});
    }
    if (!buf.empty()) {
        keys.push_back({KeyId::returnKey, 0, {}});
        keys.push_back({KeyId::keypadEnter, 0, {}});
    }
    if (canUndo_) keys.push_back({KeyId::other, 'z', roles_.keys.editingModifier()});
    if (keys == keptKeys_) return;
    keptKeys_ = keys;
    roles_.keys.keepOnly(keptKeys_);
}

}  // namespace tolva::app
