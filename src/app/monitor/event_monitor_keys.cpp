#include <string>

#include "app/diagnostics/diagnostic_log.h"
#include "app/monitor/event_monitor.h"
#include "app/monitor/key_codes.h"
#include "app/monitor/self_event_marker.h"
#include "platform/key_codes.h"
#include "platform/text.h"

// The head tap: how each event becomes session input and whether it passes.
namespace tolva::app {
namespace {

using platform::EventType;
namespace KeyCode = platform::KeyCode;
namespace ModifierFlags = platform::ModifierFlags;

const char* text(bool value) { return value ? "true" : "false"; }

// Clears the running callback's proxy on every way out.
class ProxyScope {
public:
    ProxyScope(platform::TapProxy*& slot, platform::TapProxy& proxy) : slot_(slot) { slot_ = &proxy; }
    ~ProxyScope() { slot_ = nullptr; }
    ProxyScope(const ProxyScope&) = delete;
    ProxyScope& operator=(const ProxyScope&) = delete;

private:
    platform::TapProxy*& slot_;
};

}  // namespace

EventMonitor::Disposition EventMonitor::handle(EventType type, platform::Event& event,
                                               platform::TapProxy& proxy) {
    ProxyScope scope(proxy_, proxy);
    if (type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput) {
        if (port_) port_->setEnabled(true);
        return Disposition::drop;
    }
    if (applying_ || event.userData() == kSelfEventMarker) return Disposition::pass;
    switch (type) {
        case EventType::leftMouseDown:
        case EventType::rightMouseDown:
        case EventType::otherMouseDown: {
            const ConvertSettings settings = currentSettings();
            // A click in this program's own window moves no caret elsewhere;
            // one that goes to another window activates that application.
            if (ownWindowInFront()) {
                noteOwnWindowInFront();
                clickedInOwnWindow_ = true;
                return Disposition::pass;
            }
            feed(Input::boundary(), settings);
            return Disposition::pass;
        }
        case EventType::keyDown:
            return handleKey(event);
        default:
            return Disposition::pass;
    }
}

EventMonitor::Disposition EventMonitor::handleKey(platform::Event& event) {
    const std::uint16_t code = event.keyCode();
    const platform::EventFlags flags = event.flags();
    const bool shift = (flags & ModifierFlags::shift) != 0;
    const bool control = (flags & ModifierFlags::control) != 0;
    const bool option = (flags & ModifierFlags::option) != 0;
    const bool command = (flags & ModifierFlags::command) != 0;

    ++keysSeen_;
    if (!control && !command && collapseFullwidthAlphanumerics(event)) afterHeadTapFullwidthRewrite(flags);
    const ConvertSettings current = currentSettings();
    const bool raw = typingRawKeys(flags);
    imeBlocked_ = !raw;
    ConvertSettings settings = current;
    if (raw) {
        lastKeyNote_ = "raw code=" + std::to_string(code) + " auto=" + text(current.autoConvert);
    } else {
        blockedKeyNotice(code, now());
        settings.acceptsInput = false;
    }
    const bool accepts = settings.acceptsInput;
    // An undo hotkey works while an input method is current: the record
    // survives only when no key has reached it since the conversion, that is
    // when the switch after the conversion made it current.
    const bool undoAccepted = current.acceptsInput;

    if (control && option) {
        if (command) return boundaryAndPass(settings);
        if (code == KeyCode::z) {
            if (ownWindowInFront()) {
                undoInConvertedApplication();
                return Disposition::drop;
            }
            return undoAccepted ? undoAndSwallow(settings) : Disposition::drop;
        }
        if (code == KeyCode::c) {
            if (accepts) {
                logConvertAttempt("hotkey", settings);
            } else {
                log("hotkey", session_.buffer(), "skip=blocked");
            }
            return Disposition::drop;
        }
        return boundaryAndPass(settings);
    }
    if (command) {
        if (code == KeyCode::z && !shift && !control && !option && session_.canUndo() && undoAccepted &&
            convertedApplicationInFront())
            return undoAndSwallow(settings);
        return boundaryAndPass(settings);
    }
    if (control) return boundaryAndPass(settings);

    if ((code == KeyCode::returnKey || code == KeyCode::keypadEnter) && !shift && !option) {
        return returnStep(event, settings, raw);
    }
    if (code == KeyCode::deleteKey) {
        lastTypedAt_ = now();
        feed(Input::backspace(), settings);
        return Disposition::pass;
    }
    if (code == KeyCode::space) return spaceStep(settings, current.autoConvert, raw);
    if (Key::isBoundary(code)) return boundaryAndPass(settings);
    return textStep(event, shift, settings);
}

EventMonitor::Disposition EventMonitor::boundaryAndPass(const ConvertSettings& settings) {
    feed(Input::boundary(), settings);
    return Disposition::pass;
}

EventMonitor::Disposition EventMonitor::undoAndSwallow(const ConvertSettings& settings) {
    if (undoAwaitingSince_) return Disposition::drop;  // one is on its way already
    if (session_.canUndo() && !convertedApplicationInFront()) {
        // Another application came to the front before its notice: the undo
        // would type there.
        feed(Input::boundary(), settings);
        return Disposition::drop;
    }
    ConvertSettings accepting = settings;
    accepting.acceptsInput = true;
    applyUndo(feed(Input::undo(), accepting));
    return Disposition::drop;
}

EventMonitor::Disposition EventMonitor::textStep(platform::Event& event, bool shift,
                                                 const ConvertSettings& settings) {
    std::string typed = platform::utf8FromUtf16(unicodeString(event));
    if (typed.empty() && !shift) {
        if (const auto character = Key::ascii(event.keyCode())) typed.assign(1, *character);
    }
    if (typed.empty()) return Disposition::pass;
    lastTypedAt_ = now();
    lastPauseSkipBuf_.clear();
    lastKeyNote_ = "text=" + typed + " buf=" + std::to_string(platform::characterCount(session_.buffer()));
    const InputResult result = feed(Input::text(std::move(typed)), settings);
    apply(result);
    return result.swallow ? Disposition::drop : Disposition::pass;
}

EventMonitor::Disposition EventMonitor::spaceStep(const ConvertSettings& settings, bool autoConvert,
                                                  bool raw) {
    const std::string buf = session_.buffer();
    const bool endsWithSpace = !buf.empty() && buf.back() == ' ';
    lastTypedAt_ = now();
    const InputResult result = feed(Input::space(), settings);

    std::string outcome;
    if (!settings.acceptsInput) {
        outcome = raw ? "skip=blocked" : "skip=ime-block";
    } else if (!autoConvert) {
        outcome = "skip=auto-off";
    } else if (result.replacement) {
        outcome = "ok -> " + result.replacement->insert;
    } else if (!endsWithSpace) {
        outcome = "skip=first-space";
    } else if (platform::trimWhitespace(buf).empty()) {
        outcome = "skip=empty";
    } else {
        outcome = "skip=engine-reject";
    }
    if (outcome != "skip=ime-block") log("space", buf, outcome);
    lastKeyNote_ = "space " + outcome + " swallow=" + text(result.swallow) + " buf=" + buf +
                   " front=" + frontBundleID_.value_or("?");
    apply(result);
    return result.swallow ? Disposition::drop : Disposition::pass;
}

EventMonitor::Disposition EventMonitor::returnStep(const platform::Event& event,
                                                   const ConvertSettings& settings, bool raw) {
    const std::string buf = session_.buffer();
    InputResult result = feed(Input::manualConvert(), settings);

    std::string outcome;
    if (!settings.acceptsInput) {
        outcome = raw ? "skip=blocked" : "skip=ime-block";
    } else if (result.replacement) {
        outcome = "ok -> " + result.replacement->insert;
    } else if (buf.empty()) {
        outcome = "skip=empty";
    } else {
        outcome = "skip=engine-reject";
    }
    if (outcome != "skip=ime-block") log("return", buf, outcome);
    lastKeyNote_ = "return " + outcome + " buf=" + buf;
    // The Return passes in every case; the boundary also ends the undo
    // record, so no undo reaches across the line break (in a chat the
    // message has gone).
    feed(Input::boundary(), settings);

    if (!result.replacement) return Disposition::pass;
    // The Return must reach the application after the replacement: it is
    // swallowed here and a marked copy is posted behind the edit.
    std::unique_ptr<platform::Event> copy = desktop_.eventTaps.copyEvent(event);
    if (!copy) return Disposition::pass;
    apply(result);
    copy->setUserData(kSelfEventMarker);
    post(*copy);
    return Disposition::drop;
}

void EventMonitor::logConvertAttempt(std::string_view kind, const ConvertSettings& settings) {
    const std::string buf = session_.buffer();
    const InputResult result = feed(Input::manualConvert(), settings);
    std::string outcome;
    if (result.replacement) {
        outcome = "ok -> " + result.replacement->insert;
    } else {
        outcome = buf.empty() ? "skip=empty" : "skip=engine-reject";
    }
    log(kind, buf, outcome);
    lastKeyNote_ = std::string(kind) + " " + outcome;
    apply(result);
    refreshCanUndo();
}

std::u16string EventMonitor::unicodeString(const platform::Event& event) const {
    char16_t units[platform::kKeyTextCapacity];
    const std::size_t count = event.unicodeString(units);
    return std::u16string(units, count);
}

}  // namespace tolva::app
