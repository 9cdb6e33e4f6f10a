/*
 * Feeds key-independent events (front app changes, idle ticks, manual conversion and undo) to the
 * input session and applies the replacements that come back. Settings are rebuilt before each of
 * these events, which decides whether the front application accepts input at all. feed() is the
 * common way into the session here and keeps canUndo_ in step with it. pulse() also logs why an
 * idle buffer was not converted, once per buffer.
 */
#include "app/event_monitor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/bundle_identity.h"
#include "app/diagnostic_log.h"
#include "app/latin_account.h"
#include "app/settings_store.h"
#include "platform/key_codes.h"

namespace tolva::app {

EventMonitor::EventMonitor(std::shared_ptr<const Engine> engine, SettingsStore& settings,
                           platform::DesktopServices desktop)
    : engine_(std::move(engine)), settings_(settings), desktop_(desktop) {}

EventMonitor::~EventMonitor() { stop(); }

void EventMonitor::noteFrontApp(std::optional<std::string> bundleID) {
    frontBundleID_ = std::move(bundleID);
    feed(Input::boundary(), currentSettings());
}

ConvertSettings EventMonitor::currentSettings() {
    // When the workspace reports no application or no identifier, the last known identifier stays
    // in force.
    if (auto front = desktop_.workspace.frontmostApplication(); front && front->bundleIdentifier) {
        frontBundleID_ = std::move(front->bundleIdentifier);
    }
    ConvertSettings settings;
    settings.autoConvert = settings_.autoConvert();
    // Zero stands for no idle conversion; pulse() returns early on it.
    settings.pauseSeconds = settings_.pauseOnIdle() ? settings_.pauseSeconds() : 0.0;
    // The order matters: secure input blocks even an application that is unknown or not excluded,
    // and an unknown one is accepted before its identifier would be dereferenced.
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
    // With an input method active, keys count as raw only while Caps Lock is on.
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
    // The note changes on every blocked key, but the log is throttled: after an entry at 10.0, a
    // space at 10.3 is skipped and one at 10.5 is logged. Skipped keys do not move the time
    // forward.
    if (logged && now - lastImeBlockLogAt_ > 0.4) {
        lastImeBlockLogAt_ = now;
        log(code == KeyCode::space ? "space" : "return", session_.buffer(), "skip=ime-block");
    }
}

void EventMonitor::pulse() {
    ensureRunning();
    const ConvertSettings settings = currentSettings();
    if (!(settings.pauseSeconds > 0.0 && settings.acceptsInput)) return;
    // Buffer and idleness are read before the tick, which may change the session, so the log shows
    // the text that was judged.
    const std::string buf = session_.buffer();
    const bool idle = !buf.empty() && now() - lastTypedAt_ >= settings.pauseSeconds;
    const InputResult result = feed(Input::tick(), settings);
    if (result.replacement) {
        // Forgetting the skipped buffer lets the same text be reported again if it is typed later.
        lastPauseSkipBuf_.clear();
        log("pause", buf, "ok -> " + result.replacement->insert);
        apply(result);
    } else if (idle && buf != lastPauseSkipBuf_) {
        // Pulses repeat while the user is idle; remembering the buffer keeps them from logging the
        // same rejection each time.
        lastPauseSkipBuf_ = buf;
        const std::string reason = looksLikeLatinAccount(buf) ? "skip=latin-account" : "skip=engine-reject";
        lastKeyNote_ = "pause " + reason + " buf=" + buf;
        log("pause", buf, reason);
    }
    canUndo_ = session_.canUndo();
}

void EventMonitor::convertNow() { apply(feed(Input::manualConvert(), currentSettings())); }

void EventMonitor::undoNow() { apply(feed(Input::undo(), currentSettings())); }

InputResult EventMonitor::feed(const Input& input, const ConvertSettings& settings) {
    // The engine is dereferenced unchecked, so the monitor must be constructed with a non-null
    // one.
    InputResult result = session_.handle(input, now(), settings, *engine_);
    canUndo_ = session_.canUndo();
    return result;
}

void EventMonitor::log(std::string_view kind, std::string_view buf, std::string_view outcome) const {
    DiagnosticLog::record(kind, buf, outcome,
                          frontBundleID_ ? std::optional<std::string_view>(*frontBundleID_) : std::nullopt);
}

}  // namespace tolva::app
