#include "app/monitor/event_monitor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/model/bundle_identity.h"
#include "app/diagnostics/diagnostic_log.h"
#include "app/monitor/latin_account.h"
#include "app/model/settings_store.h"
#include "platform/key_codes.h"

namespace tolva::app {

EventMonitor::EventMonitor(std::shared_ptr<const Engine> engine, SettingsStore& settings,
                           platform::DesktopServices desktop)
    : engine_(std::move(engine)), settings_(settings), desktop_(desktop) {}

EventMonitor::~EventMonitor() { stop(); }

void EventMonitor::noteFrontApp(std::optional<std::string> bundleID) {
    frontBundleID_ = std::move(bundleID);
    if (frontBundleID_ == kOwnBundleIdentifier) {
        // Keys typed into this program's windows never reach another
        // application, so its text and caret stay as they were.
        noteOwnWindowInFront();
        refreshCanUndo();
        return;
    }
    const bool backFromOwnWindow = inOwnWindow_ && !clickedInOwnWindow_;
    inOwnWindow_ = false;
    clickedInOwnWindow_ = false;
    if (undoAwaitingSince_) {
        undoAwaitingSince_.reset();
        if (convertedApplicationInFront()) {
            ConvertSettings accepting = currentSettings();
            accepting.acceptsInput = true;
            applyUndo(feed(Input::undo(), accepting));
            return;
        }
    }
    // Straight back from the own window (closed, or left by the keyboard) to
    // the converted application: nothing has touched its text in between.
    if (backFromOwnWindow && convertedApplicationInFront()) {
        refreshCanUndo();
        return;
    }
    feed(Input::boundary(), currentSettings());
}

bool EventMonitor::ownWindowInFront() const { return frontBundleID_ == kOwnBundleIdentifier; }

void EventMonitor::noteOwnWindowInFront() {
    if (inOwnWindow_) return;
    inOwnWindow_ = true;
    clickedInOwnWindow_ = false;
}

bool EventMonitor::convertedApplicationInFront() const {
    const auto front = desktop_.workspace.frontmostApplication();
    if (!undoTarget_ || !front) return !undoTarget_ && !front;
    return front->processIdentifier == undoTarget_->processIdentifier &&
           front->bundleIdentifier == undoTarget_->bundleIdentifier;
}

bool EventMonitor::undoInConvertedApplication() {
    if (!session_.canUndo() || !undoTarget_ || !activateApplication_ || undoAwaitingSince_) return false;
    if (!activateApplication_(*undoTarget_)) return false;
    undoAwaitingSince_ = now();
    refreshCanUndo();
    return true;
}

void EventMonitor::refreshCanUndo() {
    // Offered only where pressing it does something: in this program's own
    // window an undo needs the converted application brought back.
    canUndo_ = session_.canUndo() && !undoAwaitingSince_ &&
               (!ownWindowInFront() || (undoTarget_ && activateApplication_));
}

ConvertSettings EventMonitor::currentSettings() {
    if (auto front = desktop_.workspace.frontmostApplication(); front && front->bundleIdentifier) {
        frontBundleID_ = std::move(front->bundleIdentifier);
    }
    ConvertSettings settings;
    settings.autoConvert = settings_.autoConvert();
    settings.pauseSeconds = settings_.pauseOnIdle() ? settings_.pauseSeconds() : 0.0;
    if (isSecureInput()) {
        settings.acceptsInput = false;
    } else if (!frontBundleID_) {
        settings.acceptsInput = true;
    } else if (*frontBundleID_ == kOwnBundleIdentifier) {
        settings.acceptsInput = false;
    } else {
        // Read afresh for every event: the list may have changed since the last one.
        const std::vector<std::string> excluded = settings_.defaults()
                                                      .stringArray(SettingsStore::kExcludedBundleIDsKey)
                                                      .value_or(std::vector<std::string>{});
        settings.acceptsInput =
            std::find(excluded.begin(), excluded.end(), *frontBundleID_) == excluded.end();
    }
    return settings;
}

bool EventMonitor::typingRawKeys(platform::EventFlags flags) const {
    const platform::InputSourceKind kind = desktop_.inputSource.currentKeyboardSourceKind();
    if (kind != platform::InputSourceKind::inputMethod) return true;
    return (flags & platform::ModifierFlags::capsLock) != 0;
}

bool EventMonitor::isSecureInput() {
    if (!secureInput_) secureInput_ = loadSecureInput();
    return secureInput_();
}

std::function<bool()> EventMonitor::loadSecureInput() {
    std::function<bool()> probe = desktop_.secureInput.findSecureInputFunction();
    if (!probe) return [] { return false; };
    return probe;
}

void EventMonitor::blockedKeyNotice(std::uint16_t code, double now) {
    lastKeyNote_ = "ime-block code=" + std::to_string(code) + " — 請切到 ABC 英文鍵盤";
    namespace KeyCode = platform::KeyCode;
    const bool logged = code == KeyCode::space || code == KeyCode::keypadEnter || code == KeyCode::returnKey;
    if (logged && now - lastImeBlockLogAt_ > 0.4) {
        lastImeBlockLogAt_ = now;
        log(code == KeyCode::space ? "space" : "return", session_.buffer(), "skip=ime-block");
    }
}

void EventMonitor::pulse() {
    ensureRunning();
    if (undoAwaitingSince_ && now() - *undoAwaitingSince_ >= kUndoActivationSeconds) {
        undoAwaitingSince_.reset();  // the application never came back: the record stays
        refreshCanUndo();
    }
    const ConvertSettings settings = currentSettings();
    if (!(settings.pauseSeconds > 0.0 && settings.acceptsInput)) return;
    const std::string buf = session_.buffer();
    const bool idle = !buf.empty() && now() - lastTypedAt_ >= settings.pauseSeconds;
    const InputResult result = feed(Input::tick(), settings);
    if (result.replacement) {
        lastPauseSkipBuf_.clear();
        log("pause", buf, "ok -> " + result.replacement->insert);
        apply(result);
    } else if (idle && buf != lastPauseSkipBuf_) {
        lastPauseSkipBuf_ = buf;
        const std::string reason = looksLikeLatinAccount(buf) ? "skip=latin-account" : "skip=engine-reject";
        lastKeyNote_ = "pause " + reason + " buf=" + buf;
        log("pause", buf, reason);
    }
    refreshCanUndo();
}

void EventMonitor::convertNow() { apply(feed(Input::manualConvert(), currentSettings())); }

bool EventMonitor::undoNow() {
    if (undoAwaitingSince_) return false;  // one is on its way already
    const ConvertSettings settings = currentSettings();
    if (ownWindowInFront()) return undoInConvertedApplication();
    if (session_.canUndo() && !convertedApplicationInFront()) {
        // Another application came to the front before its notice: the undo
        // would type there.
        feed(Input::boundary(), settings);
        return false;
    }
    const InputResult result = feed(Input::undo(), settings);
    applyUndo(result);
    return result.replacement.has_value();
}

InputResult EventMonitor::feed(const Input& input, const ConvertSettings& settings) {
    if (!settings.acceptsInput && ownWindowInFront()) {
        noteOwnWindowInFront();
        refreshCanUndo();
        return {};
    }
    InputResult result = session_.handle(input, now(), settings, *engine_);
    refreshCanUndo();
    return result;
}

void EventMonitor::log(std::string_view kind, std::string_view buf, std::string_view outcome) const {
    DiagnosticLog::record(kind, buf, outcome,
                          frontBundleID_ ? std::optional<std::string_view>(*frontBundleID_) : std::nullopt);
}

}  // namespace tolva::app
