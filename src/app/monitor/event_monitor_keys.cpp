#include <string>

#include "app/monitor/event_monitor.h"
#include "app/monitor/fullwidth.h"
#include "app/monitor/key_classes.h"
#include "platform/text.h"

// How each key press becomes session input and whether it reaches the application.
namespace tolva::app {
namespace {

using platform::KeyId;
using platform::Modifier;

const char* text(bool value) { return value ? "true" : "false"; }

}  // namespace

EventMonitor::KeyVerdict EventMonitor::keyPressed(const platform::KeyEvent& event) {
    if (event.own) return KeyVerdict::pass;
    const KeyVerdict verdict = handleKey(event);
    updateKeptKeys();
    return verdict;
}

EventMonitor::KeyVerdict EventMonitor::handleKey(const platform::KeyEvent& event) {
    const platform::Modifiers modifiers = event.modifiers;
    const bool shift = modifiers.has(Modifier::shift);
    const bool control = modifiers.has(Modifier::control);
    const bool alt = modifiers.has(Modifier::alt);
    const bool super = modifiers.has(Modifier::super);
    // The desktop's editing shortcuts (undo) use Control on Linux desktops and Command (super) on
    // macOS-like ones; Control+Alt is the monitor's own chord on both.
    const Modifier editing = roles_.keys.editingModifier();

    ++keysSeen_;
    std::string typed = event.text;
    bool folded = false;
    if (!control && !super) {
        if (auto halfWidth = collapsedFullwidthAlphanumerics(typed)) {
            typed = std::move(*halfWidth);
            folded = true;
            afterFullwidthFold(modifiers);
        }
    }
    const ConvertSettings current = currentSettings();
    const bool raw = typingRawKeys(modifiers);
    imeBlocked_ = !raw;
    ConvertSettings settings = current;
    if (raw) {
        lastKeyNote_ = "raw code=" + std::to_string(event.nativeCode) + " auto=" + text(current.autoConvert);
    } else {
        blockedKeyNotice(event, now());
        settings.acceptsInput = false;
    }
    // An undo hotkey works while an input method is current: the record
    // survives only when no key has reached it since the conversion, that is
    // when the switch after the conversion made it current.
    const bool undoAccepted = current.acceptsInput;

    if (control && alt) return controlAltStep(event, settings, undoAccepted);
    if (modifiers.has(editing)) {
        const bool onlyEditing = !shift && !alt && (editing == Modifier::control ? !super : !control);
        if (event.latin == 'z' && onlyEditing && converter_->canUndo() && undoAccepted && convertedApplicationInFront())
            return undoAndKeep(settings);
        return boundaryAndPass(settings);
    }
    if (control || super) return boundaryAndPass(settings);

    if ((event.key == KeyId::returnKey || event.key == KeyId::keypadEnter) && !shift && !alt) {
        return returnStep(event, settings, raw);
    }
    if (event.key == KeyId::backspace) {
        lastTypedAt_ = now();
        feed(Input::backspace(), settings);
        return KeyVerdict::pass;
    }
    if (event.key == KeyId::space) return spaceStep(event, settings, current.autoConvert, raw);
    if (isBoundaryKey(event.key)) return boundaryAndPass(settings);
    return textStep(event, std::move(typed), folded, settings);
}

// The monitor's own chords: Control+Alt+Z undoes, Control+Alt+C converts now; any other
// Control+Alt chord ends the run.
EventMonitor::KeyVerdict EventMonitor::controlAltStep(const platform::KeyEvent& event, const ConvertSettings& settings,
                                                      bool undoAccepted) {
    if (event.modifiers.has(Modifier::super)) return boundaryAndPass(settings);
    if (event.latin == 'z') {
        if (ownWindowInFront()) {
            undoInConvertedApplication();
            return KeyVerdict::keep;
        }
        return undoAccepted ? undoAndKeep(settings) : KeyVerdict::keep;
    }
    if (event.latin == 'c') {
        if (settings.acceptsInput) {
            logConvertAttempt("hotkey", settings);
        } else {
            log("hotkey", converter_->buffer(), "skip=blocked");
        }
        return KeyVerdict::keep;
    }
    return boundaryAndPass(settings);
}

EventMonitor::KeyVerdict EventMonitor::boundaryAndPass(const ConvertSettings& settings) {
    feed(Input::boundary(), settings);
    return KeyVerdict::pass;
}

EventMonitor::KeyVerdict EventMonitor::undoAndKeep(const ConvertSettings& settings) {
    if (undoAwaitingSince_) return KeyVerdict::keep;  // one is on its way already
    if (converter_->canUndo() && !convertedApplicationInFront()) {
        // Another application came to the front before its notice: the undo
        // would type there.
        feed(Input::boundary(), settings);
        return KeyVerdict::keep;
    }
    ConvertSettings accepting = settings;
    accepting.acceptsInput = true;
    applyUndo(feed(Input::undo(), accepting));
    return KeyVerdict::keep;
}

EventMonitor::KeyVerdict EventMonitor::textStep(const platform::KeyEvent& event, std::string typed, bool folded,
                                                const ConvertSettings& settings) {
    if (typed.empty() && !event.modifiers.has(Modifier::shift) && typesItsLatinCharacter(event.latin)) {
        typed.assign(1, event.latin);
    }
    if (typed.empty()) return KeyVerdict::pass;
    lastTypedAt_ = now();
    lastPauseSkipBuf_.clear();
    const std::string buf = converter_->buffer();
    lastKeyNote_ = "text=" + shown(typed) + " buf=" + std::to_string(platform::characterCount(buf));
    const InputResult result = feed(Input::text(typed), settings);
    apply(result, {"text", buf});
    if (result.swallow) return KeyVerdict::keep;
    if (folded && event.keepable) {
        // The application gets the half-width text in place of the key's own.
        roles_.text.replaceBeforeCaret({0, typed, std::nullopt}, nullptr);
        return KeyVerdict::keep;
    }
    return KeyVerdict::pass;
}

EventMonitor::KeyVerdict EventMonitor::spaceStep(const platform::KeyEvent& event, const ConvertSettings& settings,
                                                 bool autoConvert, bool raw) {
    const std::string buf = converter_->buffer();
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
    lastKeyNote_ = "space " + outcome + " swallow=" + text(result.swallow) + " buf=" + shown(buf) +
                   " front=" + front_.value_or("?");
    // A space the key source could not keep has reached the application: it goes with the run.
    const std::size_t extra = result.swallow && !event.keepable ? 1 : 0;
    apply(result, {"space", buf}, std::nullopt, extra);
    return result.swallow ? KeyVerdict::keep : KeyVerdict::pass;
}

EventMonitor::KeyVerdict EventMonitor::returnStep(const platform::KeyEvent& event, const ConvertSettings& settings,
                                                  bool raw) {
    const std::string buf = converter_->buffer();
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
    lastKeyNote_ = "return " + outcome + " buf=" + shown(buf);
    // The Return passes in every case; the boundary also ends the undo
    // record, so no undo reaches across the line break (in a chat the
    // message has gone).
    feed(Input::boundary(), settings);

    if (!result.replacement) return KeyVerdict::pass;
    // The Return must reach the application after the replacement: it is kept here and pressed
    // again behind the edit. One the source could not keep went through already: it is deleted
    // with the run first.
    platform::KeyEvent again = event;
    again.own = true;
    apply(result, {"return", buf}, again, event.keepable ? 0 : 1);
    return KeyVerdict::keep;
}

void EventMonitor::logConvertAttempt(std::string_view kind, const ConvertSettings& settings) {
    const std::string buf = converter_->buffer();
    const InputResult result = feed(Input::manualConvert(), settings);
    std::string outcome;
    if (result.replacement) {
        outcome = "ok -> " + result.replacement->insert;
    } else {
        outcome = buf.empty() ? "skip=empty" : "skip=engine-reject";
    }
    log(kind, buf, outcome);
    lastKeyNote_ = std::string(kind) + " " + outcome;
    apply(result, {std::string(kind), buf});
    refreshCanUndo();
}

}  // namespace tolva::app
