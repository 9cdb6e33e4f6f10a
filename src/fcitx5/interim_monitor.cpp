#include "fcitx5/interim_monitor.h"

#include <algorithm>

#include "app/diagnostics/diagnostic_log.h"
#include "util/latin_account.h"

namespace tolva::fcitx5 {
namespace {

using platform::KeyId;
using platform::KeyVerdict;
using platform::Modifier;

}  // namespace

InterimMonitor::InterimMonitor(std::shared_ptr<const Engine> engine, app::SettingsStore& settings,
                               platform::MonitorRoles roles)
    : engine_(std::move(engine)), settings_(settings), roles_(roles) {
    focusSubscription_ = roles_.focus.observeFocus([this](const auto&) { caretMayHaveMoved(); });
}

InterimMonitor::~InterimMonitor() { stop(); }

ConvertSettings InterimMonitor::currentSettings() {
    ConvertSettings settings;
    settings.autoConvert = settings_.autoConvert();
    settings.pauseSeconds = settings_.pauseOnIdle() ? settings_.pauseSeconds() : 0.0;
    const auto front = roles_.focus.focusedApplication();
    if (roles_.secureInput.isSecure()) {
        settings.acceptsInput = false;
    } else if (front) {
        const auto excluded =
            settings_.defaults().stringArray(app::SettingsStore::kExcludedBundleIDsKey).value_or(std::vector<std::string>{});
        settings.acceptsInput = std::find(excluded.begin(), excluded.end(), front->identifier) == excluded.end();
    }
    return settings;
}

InputResult InterimMonitor::feed(const Input& input, const ConvertSettings& settings) {
    return session_.handle(input, roles_.clock.systemUptime(), settings, *engine_);
}

void InterimMonitor::log(std::string_view kind, std::string_view buf, std::string_view outcome) {
    const auto front = roles_.focus.focusedApplication();
    app::DiagnosticLog::record(kind, buf, outcome,
                               front ? std::optional<std::string_view>(front->identifier) : std::nullopt);
}

// An undo gives the Latin text back and leaves the input method as it is.
void InterimMonitor::undo(const ConvertSettings& settings) { apply(feed(Input::undo(), settings), std::nullopt, false); }

void InterimMonitor::apply(const InputResult& result, std::optional<platform::KeyEvent> thenKey,
                           bool switchAfter) {
    if (!result.replacement) return;
    platform::TextEdit edit;
    edit.deleteCount = static_cast<std::size_t>(result.replacement->deleteCount);
    edit.insert = result.replacement->insert;
    edit.thenKey = std::move(thenKey);
    const std::string buf = result.replacement->original;
    roles_.text.replaceBeforeCaret(edit, [this, buf](const platform::EditResult& done) {
        if (done.outcome != platform::EditOutcome::applied) log("edit", buf, done.detail);
    });
    if (switchAfter && settings_.switchToChineseIME()) roles_.loop.post([this] { switchToChinese(); });
}

void InterimMonitor::switchToChinese() {
    const auto methods = roles_.inputMethods.enabledMethods();
    const platform::InputMethod* chosen = nullptr;
    for (const auto& method : methods) {
        if (method.kind != platform::InputMethodKind::inputMethod) continue;
        const bool traditional = std::any_of(method.languages.begin(), method.languages.end(), [](const auto& l) {
            return l == "zh_TW" || l == "zh_HK" || l.starts_with("zh_Hant");
        });
        const bool chinese = std::any_of(method.languages.begin(), method.languages.end(),
                                         [](const auto& l) { return l.starts_with("zh"); });
        if (traditional) {
            chosen = &method;
            break;
        }
        if (chinese && !chosen) chosen = &method;
    }
    if (chosen) roles_.inputMethods.select(chosen->identifier);
}

void InterimMonitor::caretMayHaveMoved() { feed(Input::boundary(), currentSettings()); }

KeyVerdict InterimMonitor::keyPressed(const platform::KeyEvent& event) {
    if (event.own) return KeyVerdict::pass;
    ConvertSettings settings = currentSettings();
    const bool raw = roles_.inputMethods.currentKind() != platform::InputMethodKind::inputMethod ||
                     event.modifiers.has(Modifier::capsLock);
    if (!raw) settings.acceptsInput = false;
    const bool control = event.modifiers.has(Modifier::control);
    const bool alt = event.modifiers.has(Modifier::alt);
    const bool shift = event.modifiers.has(Modifier::shift);
    const bool super = event.modifiers.has(Modifier::super);

    if (control && alt && !super) {
        if (event.latin == 'z') {
            if (settings.acceptsInput) {
                ConvertSettings accepting = settings;
                accepting.acceptsInput = true;
                undo(accepting);
            }
            return KeyVerdict::keep;
        }
        if (event.latin == 'c') {
            const std::string buf = session_.buffer();
            if (!settings.acceptsInput) {
                log("hotkey", buf, "skip=blocked");
                return KeyVerdict::keep;
            }
            const InputResult result = feed(Input::manualConvert(), settings);
            log("hotkey", buf, result.replacement ? "ok -> " + result.replacement->insert
                                                  : (buf.empty() ? "skip=empty" : "skip=engine-reject"));
            apply(result);
            return KeyVerdict::keep;
        }
    }
    if (control && !alt && !shift && !super && event.latin == 'z' && session_.canUndo() && settings.acceptsInput) {
        undo(settings);
        return KeyVerdict::keep;
    }
    if (control || alt || super) {
        feed(Input::boundary(), settings);
        return KeyVerdict::pass;
    }
    switch (event.key) {
        case KeyId::returnKey:
        case KeyId::keypadEnter:
            if (!shift) return returnStep(event, settings, raw);
            feed(Input::boundary(), settings);
            return KeyVerdict::pass;
        case KeyId::backspace:
            lastTypedAt_ = roles_.clock.systemUptime();
            feed(Input::backspace(), settings);
            return KeyVerdict::pass;
        case KeyId::space:
            return spaceStep(settings, raw);
        case KeyId::other:
            break;
        default:
            feed(Input::boundary(), settings);
            return KeyVerdict::pass;
    }
    if (event.text.empty()) return KeyVerdict::pass;
    lastTypedAt_ = roles_.clock.systemUptime();
    lastPauseSkipBuf_.clear();
    const InputResult result = feed(Input::text(event.text), settings);
    apply(result);
    return result.swallow ? KeyVerdict::keep : KeyVerdict::pass;
}

KeyVerdict InterimMonitor::spaceStep(const ConvertSettings& settings, bool raw) {
    const std::string buf = session_.buffer();
    const bool endsWithSpace = !buf.empty() && buf.back() == ' ';
    lastTypedAt_ = roles_.clock.systemUptime();
    const InputResult result = feed(Input::space(), settings);
    std::string outcome;
    if (!settings.acceptsInput) {
        outcome = raw ? "skip=blocked" : "skip=ime-block";
    } else if (!settings.autoConvert) {
        outcome = "skip=auto-off";
    } else if (result.replacement) {
        outcome = "ok -> " + result.replacement->insert;
    } else if (!endsWithSpace) {
        outcome = "skip=first-space";
    } else if (buf.find_first_not_of(' ') == std::string::npos) {
        outcome = "skip=empty";
    } else {
        outcome = "skip=engine-reject";
    }
    log("space", buf, outcome);
    apply(result);
    return result.swallow ? KeyVerdict::keep : KeyVerdict::pass;
}

KeyVerdict InterimMonitor::returnStep(const platform::KeyEvent& event, const ConvertSettings& settings, bool raw) {
    const std::string buf = session_.buffer();
    const InputResult result = feed(Input::manualConvert(), settings);
    std::string outcome;
    if (!settings.acceptsInput) {
        outcome = raw ? "skip=blocked" : "skip=ime-block";
    } else if (result.replacement) {
        outcome = "ok -> " + result.replacement->insert;
    } else {
        outcome = buf.empty() ? "skip=empty" : "skip=engine-reject";
    }
    log("return", buf, outcome);
    feed(Input::boundary(), settings);
    if (!result.replacement) return KeyVerdict::pass;
    apply(result, event);
    return KeyVerdict::keep;
}

void InterimMonitor::pulse() {
    ensureRunning();
    const ConvertSettings settings = currentSettings();
    if (settings.pauseSeconds <= 0 || !settings.acceptsInput) return;
    const std::string buf = session_.buffer();
    const double now = roles_.clock.systemUptime();
    const bool idle = !buf.empty() && now - lastTypedAt_ >= settings.pauseSeconds;
    const InputResult result = feed(Input::tick(), settings);
    if (result.replacement) {
        lastPauseSkipBuf_.clear();
        log("pause", buf, "ok -> " + result.replacement->insert);
        apply(result);
    } else if (idle && buf != lastPauseSkipBuf_) {
        lastPauseSkipBuf_ = buf;
        log("pause", buf, util::looks_like_latin_account(buf) ? "skip=latin-account" : "skip=engine-reject");
    }
}

}  // namespace tolva::fcitx5
