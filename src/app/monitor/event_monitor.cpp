#include "app/monitor/event_monitor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/diagnostics/diagnostic_log.h"
#include "app/model/own_application.h"
#include "app/model/settings_store.h"
#include "platform/text.h"
#include "util/latin_account.h"

namespace tolva::app {

EventMonitor::EventMonitor(std::shared_ptr<Converter> converter, SettingsStore& settings, platform::MonitorRoles roles)
    : converter_(std::move(converter)), settings_(settings), roles_(roles) {
    focusSubscription_ = roles_.focus.observeFocus(
        [this](const std::optional<platform::FocusedApplication>& application) { focusChanged(application); });
    focusChanged(roles_.focus.focusedApplication());
}

EventMonitor::~EventMonitor() { stop(); }

bool EventMonitor::ensureRunning() {
    if (!roles_.keys.isRunning() && roles_.readiness.check().canRun()) {
        keptKeys_.clear();
        roles_.keys.start(*this);
    }
    isRunning_ = roles_.keys.isRunning();
    if (isRunning_) updateKeptKeys();
    return isRunning_;
}

void EventMonitor::stop() {
    roles_.keys.stop();
    isRunning_ = false;
}

void EventMonitor::focusChanged(const std::optional<platform::FocusedApplication>& application) {
    front_ = application ? std::optional<std::string>(application->identifier) : std::nullopt;
    roles_.inputMethods.refresh();
    // Nothing has the focus for a moment (a window manager clears the active window while it moves
    // the focus to another window): no text or caret changed; the focus that follows decides.
    if (!application) return;
    if (ownWindowInFront()) {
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
            updateKeptKeys();
            return;
        }
        reportUndo(false);  // another application came to the front instead
    }
    // Straight back from the own window (closed, or left by the keyboard) to
    // the converted application: nothing has touched its text in between.
    if (backFromOwnWindow && convertedApplicationInFront()) {
        refreshCanUndo();
        return;
    }
    feed(Input::boundary(), currentSettings());
    updateKeptKeys();
}

void EventMonitor::caretMayHaveMoved() {
    const ConvertSettings settings = currentSettings();
    // A click in this program's own window moves no caret elsewhere;
    // one that goes to another window activates that application.
    if (ownWindowInFront()) {
        noteOwnWindowInFront();
        clickedInOwnWindow_ = true;
        return;
    }
    feed(Input::boundary(), settings);
    updateKeptKeys();
}

bool EventMonitor::ownWindowInFront() const { return front_ && isOwnApplication(*front_); }

void EventMonitor::noteOwnWindowInFront() {
    if (inOwnWindow_) return;
    inOwnWindow_ = true;
    clickedInOwnWindow_ = false;
}

bool EventMonitor::convertedApplicationInFront() const {
    const auto focused = roles_.focus.focusedApplication();
    if (!undoTarget_ || !focused) return !undoTarget_ && !focused;
    return focused->processId == undoTarget_->processId && focused->identifier == undoTarget_->identifier;
}

bool EventMonitor::undoInConvertedApplication() {
    if (!converter_->canUndo() || !undoTarget_ || !activateApplication_ || undoAwaitingSince_) return false;
    if (!activateApplication_(*undoTarget_)) {
        // The application cannot be brought back (its window is gone): its undo never can be
        // typed, so the record goes and the undo stops being offered.
        forgetUndo();
        return false;
    }
    undoAwaitingSince_ = now();
    refreshCanUndo();
    return true;
}

void EventMonitor::refreshCanUndo() {
    // Offered only where pressing it does something: in this program's own
    // window an undo needs the converted application brought back.
    canUndo_ =
        converter_->canUndo() && !undoAwaitingSince_ && (!ownWindowInFront() || (undoTarget_ && activateApplication_));
}

ConvertSettings EventMonitor::currentSettings() {
    if (auto focused = roles_.focus.focusedApplication()) front_ = std::move(focused->identifier);
    ConvertSettings settings;
    settings.autoConvert = settings_.autoConvert();
    settings.pauseSeconds = settings_.pauseOnIdle() ? settings_.pauseSeconds() : 0.0;
    // NOLINTNEXTLINE(bugprone-branch-clone): a secure field and this program's own window are two reasons
    if (roles_.secureInput.isSecure()) {
        settings.acceptsInput = false;
    } else if (!front_) {
        settings.acceptsInput = true;
    } else if (isOwnApplication(*front_)) {
        settings.acceptsInput = false;
    } else {
        const std::vector<std::string> excluded =
            settings_.stringArray(SettingsStore::kExcludedBundleIDsKey).value_or(std::vector<std::string>{});
        settings.acceptsInput = std::find(excluded.begin(), excluded.end(), *front_) == excluded.end();
    }
    return settings;
}

bool EventMonitor::typingRawKeys(platform::Modifiers modifiers) const {
    if (roles_.inputMethods.currentKind() != platform::InputMethodKind::inputMethod) return true;
    return modifiers.has(platform::Modifier::capsLock);
}

void EventMonitor::blockedKeyNotice(const platform::KeyEvent& event, double now) {
    lastKeyNote_ = "ime-block code=" + std::to_string(event.nativeCode) + " — 請切到 ABC 英文鍵盤";
    using platform::KeyId;
    const bool logged = event.key == KeyId::space || event.key == KeyId::keypadEnter || event.key == KeyId::returnKey;
    if (logged && now - lastImeBlockLogAt_ > 0.4) {
        lastImeBlockLogAt_ = now;
        log(event.key == KeyId::space ? "space" : "return", converter_->buffer(), "skip=ime-block");
    }
}

void EventMonitor::pulse() {
    ensureRunning();
    if (undoAwaitingSince_ && now() - *undoAwaitingSince_ >= kUndoActivationSeconds) {
        undoAwaitingSince_.reset();  // the application never came back: the record stays
        refreshCanUndo();
        reportUndo(false);
    }
    const ConvertSettings settings = currentSettings();
    if (!(settings.pauseSeconds > 0.0 && settings.acceptsInput)) return;
    const std::string buf = converter_->buffer();
    const bool idle = !buf.empty() && now() - lastTypedAt_ >= settings.pauseSeconds;
    const InputResult result = feed(Input::tick(), settings);
    if (result.replacement) {
        lastPauseSkipBuf_.clear();
        log("pause", buf, "ok -> " + result.replacement->insert);
        apply(result, {"pause", buf});
    } else if (idle && buf != lastPauseSkipBuf_) {
        lastPauseSkipBuf_ = buf;
        const std::string reason = util::looks_like_latin_account(buf) ? "skip=latin-account" : "skip=engine-reject";
        lastKeyNote_ = "pause " + reason + " buf=" + shown(buf);
        log("pause", buf, reason);
    }
    refreshCanUndo();
    updateKeptKeys();
}

void EventMonitor::convertNow() {
    const std::string buf = converter_->buffer();
    apply(feed(Input::manualConvert(), currentSettings()), {"menu", buf});
    updateKeptKeys();
}

bool EventMonitor::undoNow(std::function<void(bool typed)> done) {
    if (undoAwaitingSince_) return false;  // one is on its way already
    undoReport_ = std::move(done);
    const bool started = startUndo();
    if (!started) undoReport_ = nullptr;
    return started;
}

bool EventMonitor::startUndo() {
    const ConvertSettings settings = currentSettings();
    if (ownWindowInFront()) return undoInConvertedApplication();
    if (converter_->canUndo() && !convertedApplicationInFront()) {
        // Another application came to the front before its notice: the undo
        // would type there.
        feed(Input::boundary(), settings);
        updateKeptKeys();
        return false;
    }
    const InputResult result = feed(Input::undo(), settings);
    applyUndo(result);
    updateKeptKeys();
    return result.replacement.has_value();
}

InputResult EventMonitor::feed(const Input& input, const ConvertSettings& settings) {
    if (!settings.acceptsInput && ownWindowInFront()) {
        noteOwnWindowInFront();
        refreshCanUndo();
        return {};
    }
    InputResult result = converter_->handle(input, now(), settings);
    refreshCanUndo();
    return result;
}

void EventMonitor::reportUndo(bool typed) {
    if (auto report = std::exchange(undoReport_, nullptr)) report(typed);
}

void EventMonitor::forgetUndo() {
    // A boundary ends the session's undo record.
    ConvertSettings settings = currentSettings();
    settings.acceptsInput = true;
    converter_->handle(Input::boundary(), now(), settings);
    refreshCanUndo();
}

void EventMonitor::log(std::string_view kind, std::string_view buf, std::string_view outcome) const {
    DiagnosticLog::record(
        kind, buf, outcome, front_ ? std::optional<std::string_view>(*front_) : std::nullopt,
        settings_.logTypedText() ? DiagnosticLog::TypedText::shown : DiagnosticLog::TypedText::hidden);
}

std::string EventMonitor::shown(std::string_view typed) const {
    if (settings_.logTypedText()) return std::string(typed);
    return "(" + std::to_string(platform::characterCount(typed)) + " chars)";
}

}  // namespace tolva::app
