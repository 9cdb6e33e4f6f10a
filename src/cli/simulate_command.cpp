// tolva simulate: replays a typing scenario on the simulated desktop, with the
// keyboard monitor watching every key as it would on a real one.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/diagnostics/diagnostic_log.h"
#include "app/diagnostics/status_file.h"
#include "app/model/settings_store.h"
#include "app/monitor/converter.h"
#include "app/monitor/event_monitor.h"
#include "cli/command_registry.h"
#include "cli/engine_loading.h"
#include "cli/script_words.h"
#include "cli/simulate_input_source_lines.h"
#include "cli/simulate_script.h"
#include "cli/simulate_shell_lines.h"
#include "cli/text_lines.h"
#include "platform/text.h"
#include "sim/memory_preferences_store.h"
#include "sim/memory_private_files.h"
#include "sim/sim_desktop.h"
#include "sim/us_keyboard.h"

namespace tolva::cli {
namespace {

// Runs a line-based script against one simulated desktop and stops at the first line that fails.
// runSimulate reads, checks and parses each line, then passes it to the single Simulation, whose
// state carries over from line to line. Simulation::run offers the statement in turn to the
// application's statements, the desktop table, the input source statements and print. Keys, clicks
// and waits act on the desktop, where a stand-alone monitor sees them, helped by a timer that
// pulses it and rewrites the status file. Once a statement launches the application, that monitor
// and its timer are dropped and the application's own monitor is used instead.
constexpr std::string_view kHelp = R"(usage: tolva simulate [SCRIPT]

Replays a typing scenario on a simulated desktop while the keyboard monitor
watches it, as it would on a real desktop. The script is read from the file
SCRIPT, or from standard input when it is absent or "-". One statement per
line; blank lines and lines starting with # are skipped. Words are separated
by blanks; a text in double quotes may hold blanks and the escapes \n \r \t
\\ \" \uXXXX \UXXXXXXXX.

The desktop starts at uptime 1000 s (wall clock 2025-01-01 00:00:00 UTC) with
two applications: com.example.editor ("Editor", in front) and this program's
own window app.tolva.mac ("Tolva"); settings at their defaults except
logTypedText, which is on (the log and the status file show the typed text of
the script; "set logTypedText off" shows lengths only, as a real run does), a
plain keyboard layout, Caps Lock and secure input off, and the desktop letting
this program watch the keys. Every application has one text field; Delete removes the
character (extended grapheme cluster) before the caret, Return and Enter
insert a line feed. The event log and the status file are kept in memory.

Statements:
  type TEXT             type the rest of the line (or one quoted text) key by
                        key on the US layout, Shift where needed
  press KEY [MOD...]    press and release one key: a named key (space, return,
                        enter, delete, tab, escape, left, right, up, down, home,
                        end, pageup, pagedown, forwarddelete, f1) or a character
                        of the US layout (its key, with Shift when it needs it);
                        MOD is ctrl, opt, cmd, shift or capslock
  key CODE ["TEXT"] [MOD...]
                        press a key by its virtual key code, carrying TEXT
                        ("" for none) instead of what the layout gives it
  click [POSITION]      click into the front field, the caret going to the
                        character POSITION (default: the end)
  app ID [NAME]         bring the application ID to the front (it is added,
                        named NAME or ID, when first mentioned)
  set KEY VALUE...      store a setting; KEY is a settings key with or without
                        "tolva." (autoConvert, pauseOnIdle, pauseSeconds,
                        switchToChineseIME, excludedBundleIDs,
                        didPromptAccessibility, didBootstrapLoginItem).
                        excludedBundleIDs takes the identifiers (none for an
                        empty list); any other key one value: on/true or
                        off/false (a flag), a number (3 is an integer, 0.75 a
                        real) or else a text
  unset KEY             remove a setting (its default applies)
  exclude add ID | exclude remove ID | exclude clear
                        change the exclusion list
  secure on|off         secure keyboard entry
  ime on|off            an input method is the current input source, or a
                        plain keyboard layout is
  capslock on|off       Caps Lock
  trust on|off          whether the desktop lets this program watch the keys
  wait SECONDS          let time pass; the monitor's 0.25 s pulse (and the
                        status file written with it) runs on the way
  menu convert|undo     the menu commands convert-now and undo

Print statements, each writing exactly one line; TEXT is a double-quoted JSON
string:
  print field [ID]      field ID TEXT            the field's text (default: of
                                                 the front application)
  print note            note TEXT                the monitor's last key note
  print log [N]         log [TEXT,...]           the last N (default 10) event
                                                 log lines, oldest first
  print status          status TEXT              the status file as last written
  print monitor         monitor keys=N converts=N canUndo=B tap=B imeBlocked=B

Example:
  type su3cl3
  press space
  press space
  print field          -> field com.example.editor "你好"

Exit status: 0 when the script ran to its end; 1 at the first statement that
cannot be run (the message names its line); 2 when the script cannot be read.
)";

// The constructor adds both applications before the first statement runs; kEditor starts in front,
// and kOwn supplies the process identifier in the status file.
constexpr std::string_view kEditor = "com.example.editor";
constexpr std::string_view kOwn = "app.tolva.mac";
// 2025-01-01 00:00:00 UTC.
constexpr std::chrono::sys_seconds kWallClockStart{std::chrono::seconds{1735689600}};

// Statement handlers return an optional of this, so an empty result means success and a filled one
// stops the script. The message leaves out the line number, which runSimulate puts in front.
struct Failure {
    std::string message;
};

// Shared by the on/off statements and by set, so "true" works wherever "on" does.
std::optional<bool> parseSwitch(std::string_view word) {
    if (word == "on" || word == "true") return true;
    if (word == "off" || word == "false") return false;
    return std::nullopt;
}

// Yields one flag bit per word, which callers combine with a bitwise or; an unknown word gives
// nothing, so the caller can name it in its error.
std::optional<sim::EventFlags> parseModifier(std::string_view word) {
    namespace Flag = sim::ModifierFlags;
    if (word == "ctrl" || word == "control") return Flag::control;
    if (word == "opt" || word == "option" || word == "alt") return Flag::option;
    if (word == "cmd" || word == "command") return Flag::command;
    if (word == "shift") return Flag::shift;
    if (word == "capslock") return Flag::capsLock;
    return std::nullopt;
}

// Printed monitor states need words, as a stream writes a bool as 1 or 0 by default.
const char* text(bool value) { return value ? "true" : "false"; }

// The desktop, the application's pieces that the monitor needs, and the
// monitor, wired as the application wires them.
class Simulation {
public:
    // The order of the steps matters: the log gets its files and clock first, the applications
    // exist before the monitor starts to watch, and the shell statements take their copy of the
    // engine before it is moved into the monitor.
    explicit Simulation(std::shared_ptr<const Engine> engine) {
        app::DiagnosticLog::configure({files_, "/tmp", [this] { return stamp(); }});
        editor_ = &desktop_.workspace().addApplication(std::string(kEditor), "Editor");
        own_ = &desktop_.workspace().addApplication(std::string(kOwn), "Tolva");
        desktop_.workspace().activate(*editor_);
        desktop_.settle();
        // Set before the monitor is created, so that logging of typed text is on from the first
        // key.
        preferences_.set(app::SettingsStore::kLogTypedTextKey, platform::PreferenceValue::boolean(true));
        // Takes a copy of the shared engine pointer. It has to come before the next statement,
        // which moves the pointer away and leaves this parameter empty.
        shell_ = std::make_unique<ShellLines>(
            ShellLines::Desktop{desktop_, preferences_, desktop_.monitorRoles(&inputSources_.methods()), own_, engine});
        monitor_ = std::make_unique<app::EventMonitor>(app::engineConverter(std::move(engine)), settings_,
                                                       desktop_.monitorRoles(&inputSources_.methods()));
        monitor_->setApplicationActivator(
            [this](const platform::FocusedApplication& application) { return desktop_.focus().activate(application); });
        monitor_->ensureRunning();
        // Writes a first status at once, so that "print status" has something to show before the
        // first pulse at 0.25 s.
        writeStatus();
        // Runs on simulated time, so it fires while the desktop's clock advances and not while the
        // script is being read. The callback uses monitor_ without a check, so this timer has to
        // go before the monitor does.
        pulse_ = desktop_.loop().every(0.25, [this] {
            monitor_->pulse();
            writeStatus();
        });
    }

    // The timer goes first because its callback uses the monitor. The log is reset last of the
    // three, while this object still exists, because its time callback holds a pointer to it.
    ~Simulation() {
        pulse_.reset();
        monitor_.reset();
        app::DiagnosticLog::reset();
    }

    // Callbacks capture this, and settings_ and inputSources_ are built on sibling members, so a
    // copy would still refer to the original object.
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    std::optional<Failure> run(const ScriptStatement& statement, std::ostream& out);

    // The monitor watching the keys: the stand-alone one, or the launched application's.
    app::EventMonitor* monitor() { return monitor_ ? monitor_.get() : shell_->monitor(); }

private:
    // The statements about the desktop and the stand-alone monitor, by their first word.
    using Statement = std::optional<Failure> (Simulation::*)(const ScriptStatement& statement);
    // Handlers in this table take no output stream, which is why print, which needs one, is
    // dispatched separately in run.
    static const std::map<std::string_view, Statement>& desktopStatements();
    std::optional<Failure> type(const ScriptStatement& statement);
    std::optional<Failure> press(const ScriptStatement& statement);
    std::optional<Failure> key(const ScriptStatement& statement);
    std::optional<Failure> click(const ScriptStatement& statement);
    std::optional<Failure> bringToFront(const ScriptStatement& statement);
    std::optional<Failure> set(const ScriptStatement& statement);
    std::optional<Failure> unset(const ScriptStatement& statement);
    std::optional<Failure> exclude(const ScriptStatement& statement);
    std::optional<Failure> secure(const ScriptStatement& statement);
    std::optional<Failure> ime(const ScriptStatement& statement);
    std::optional<Failure> capsLock(const ScriptStatement& statement);
    std::optional<Failure> trust(const ScriptStatement& statement);
    std::optional<Failure> wait(const ScriptStatement& statement);
    std::optional<Failure> menu(const ScriptStatement& statement);
    std::optional<Failure> print(const ScriptStatement& statement, std::ostream& out);
    std::optional<Failure> printField(const std::vector<std::string>& args, std::ostream& out);
    std::optional<Failure> printLog(const std::vector<std::string>& args, std::ostream& out);
    std::optional<Failure> onOff(const ScriptStatement& statement, const std::function<void(bool)>& change);

    // Time of day for a log line. The simulated clock starts at midnight, so the elapsed time
    // modulo one day is the time of day: 3661.5 s gives 3661500 ms and "01:01:01.500".
    std::string stamp() const {
        const auto elapsed =
            std::chrono::duration<double>(desktop_.clock().systemUptime() - sim::SimDesktop::kStartUptime);
        const auto milliseconds = static_cast<std::int64_t>(std::floor(elapsed.count() * 1000.0));
        // Wraps after 24 hours, so a long wait keeps the hour within two digits; the date is not
        // shown.
        const std::int64_t ofDay = milliseconds % (std::int64_t{24} * 3600 * 1000);
        char line[48];
        std::snprintf(line, sizeof line, "%02d:%02d:%02d.%03d", static_cast<int>(ofDay / 3600000),
                      static_cast<int>(ofDay / 60000 % 60), static_cast<int>(ofDay / 1000 % 60),
                      static_cast<int>(ofDay % 1000));
        return line;
    }

    // Needs the stand-alone monitor, so it must not run once monitor_ has been given up. Asking
    // the monitor to run on each call also means that a pulse tries again after watching had
    // stopped, for example when trust was off for a while.
    void writeStatus() {
        const bool trusted = desktop_.keyAccess().isAllowed();
        const bool tapUp = monitor_->ensureRunning();
        app::StatusSnapshot snapshot = app::currentStatusSnapshot(
            trusted, tapUp, trusted && tapUp,
            app::MonitorStatus{monitor_->keysSeen(), monitor_->converts(), monitor_->lastKeyNote()});
        snapshot.pid = own_->processIdentifier();
        const auto elapsed =
            std::chrono::duration<double>(desktop_.clock().systemUptime() - sim::SimDesktop::kStartUptime);
        // Based on a fixed start plus simulated time, so the same script gives the same time
        // stamps on every run: 90 s in, the status says 00:01:30 on the first day.
        snapshot.time = kWallClockStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
        app::writeStatusFile(snapshot);
    }

    // Finds the application or adds it. The name counts only when it is added: a known application
    // keeps the name it has, and an empty name falls back to the identifier.
    sim::SimApplication& application(std::string_view id, std::string_view name) {
        if (sim::SimApplication* found = desktop_.workspace().find(id)) return *found;
        return desktop_.workspace().addApplication(std::string(id), std::string(name.empty() ? id : name));
    }

    // Members are destroyed in reverse order, so the desktop, on which most of the others depend,
    // comes first and goes last.
    sim::SimDesktop desktop_;
    sim::MemoryPreferencesStore preferences_;
    // Initialized from preferences_, which must therefore be declared above it.
    app::SettingsStore settings_{preferences_};
    // Shared with the event log, which receives the same pointer in the constructor; "print
    // status" reads its text from here.
    std::shared_ptr<sim::MemoryPrivateFiles> files_ = std::make_shared<sim::MemoryPrivateFiles>();
    // Not owned: both point at applications held by the desktop's workspace.
    sim::SimApplication* editor_ = nullptr;
    sim::SimApplication* own_ = nullptr;
    InputSourceLines inputSources_{desktop_};  // outlives the monitor that switches through it
    // Empty once the application has been launched. Code that has to work in both phases goes
    // through monitor(), and its result can be null.
    std::unique_ptr<app::EventMonitor> monitor_;
    std::unique_ptr<platform::Timer> pulse_;
    // The application's statements; once it is launched its own monitor replaces the one above.
    std::unique_ptr<ShellLines> shell_;
};

std::optional<Failure> Simulation::run(const ScriptStatement& statement, std::ostream& out) {
    // The shell statements get the first look, so a word they handle does not reach the table
    // below.
    if (const auto outcome = shell_->run(statement, out); outcome.handled) {
        // The handover happens once, as monitor_ is empty afterwards. It comes before the failure
        // check, so it also takes place when the statement that launched the application reports
        // an error.
        if (shell_->running() && monitor_) {
            // Stops the timer before the monitor goes, since its callback would otherwise use an
            // empty pointer.
            pulse_.reset();
            // Both monitors share the desktop's key source: stopping the stand-alone one stops it, so
            // the application's takes it up again at once.
            monitor_.reset();
            if (app::EventMonitor* own = shell_->monitor()) own->ensureRunning();
        }
        if (outcome.failure) return Failure{*outcome.failure};
        return std::nullopt;
    }
    const auto& statements = desktopStatements();
    if (const auto found = statements.find(statement.word); found != statements.end()) {
        return (this->*found->second)(statement);
    }
    // Asked before the general print, so that input source statements starting with "print" can be
    // answered here. The output is written before the error is looked at, so text produced ahead
    // of a failure still appears.
    if (InputSourceLines::Result result = inputSources_.run(statement); result.handled) {
        out << result.output;
        if (result.error) return Failure{*result.error};
        return std::nullopt;
    }
    // Reached only when neither helper has claimed the line, so the error for an unknown print
    // target comes from print itself.
    if (statement.word == "print") return print(statement, out);
    return Failure{"unknown statement \"" + statement.word + "\""};
}

// Built on the first call and kept. The keys are views of string literals, so they stay valid, and
// a new desktop statement needs one row here and one handler.
const std::map<std::string_view, Simulation::Statement>& Simulation::desktopStatements() {
    static const std::map<std::string_view, Statement> statements = {
        {"type", &Simulation::type},   {"press", &Simulation::press},       {"key", &Simulation::key},
        {"click", &Simulation::click}, {"app", &Simulation::bringToFront},  {"set", &Simulation::set},
        {"unset", &Simulation::unset}, {"exclude", &Simulation::exclude},   {"secure", &Simulation::secure},
        {"ime", &Simulation::ime},     {"capslock", &Simulation::capsLock}, {"trust", &Simulation::trust},
        {"wait", &Simulation::wait},   {"menu", &Simulation::menu},
    };
    return statements;
}

std::optional<Failure> Simulation::click(const ScriptStatement& statement) {
    const auto& args = statement.args;
    if (args.size() > 1) return Failure{"click takes at most a position"};
    std::optional<std::size_t> caret;
    if (!args.empty()) {
        const auto position = parseInteger(args[0]);
        // A negative number has to be refused before the cast, which would turn -1 into a huge
        // position.
        if (!position || *position < 0) return Failure{"click: the position must be a whole number"};
        caret = static_cast<std::size_t>(*position);
    }
    // An empty caret stands for the end of the field, which differs from position 0, its start.
    desktop_.click(caret);
    return std::nullopt;
}

std::optional<Failure> Simulation::bringToFront(const ScriptStatement& statement) {
    const auto& args = statement.args;
    if (args.empty() || args.size() > 2) return Failure{"app takes an identifier and perhaps a name"};
    // The application is added on first mention, so a script can switch to any identifier without
    // declaring it.
    desktop_.workspace().activate(application(args[0], args.size() > 1 ? args[1] : ""));
    desktop_.settle();
    return std::nullopt;
}

std::optional<Failure> Simulation::unset(const ScriptStatement& statement) {
    const auto& args = statement.args;
    if (args.size() != 1) return Failure{"unset takes one settings key"};
    // Accepts the short and the full key, as set does: "pauseSeconds" and "tolva.pauseSeconds"
    // remove the same entry.
    preferences_.remove(args[0].starts_with("tolva.") ? args[0] : "tolva." + args[0]);
    return std::nullopt;
}

std::optional<Failure> Simulation::secure(const ScriptStatement& statement) {
    return onOff(statement, [this](bool on) { desktop_.secureInput().setOn(on); });
}

std::optional<Failure> Simulation::ime(const ScriptStatement& statement) {
    return onOff(statement, [this](bool on) {
        // Changes the kind of the current source only; writing to the field and the choice of
        // source by name are not touched here.
        desktop_.inputSource().setKind(on ? sim::InputSourceKind::inputMethod : sim::InputSourceKind::keyboardLayout);
    });
}

std::optional<Failure> Simulation::capsLock(const ScriptStatement& statement) {
    return onOff(statement, [this](bool on) { desktop_.setCapsLock(on); });
}

std::optional<Failure> Simulation::trust(const ScriptStatement& statement) {
    // writeStatus reads this same switch, so the status file shows a change when it is next
    // written, not at once.
    return onOff(statement, [this](bool on) { desktop_.keyAccess().setAllowed(on); });
}

std::optional<Failure> Simulation::wait(const ScriptStatement& statement) {
    const auto& args = statement.args;
    const auto seconds = args.size() == 1 ? parseNumber(args[0]) : std::nullopt;
    // Written as "not at least zero" so that NaN, for which every comparison is false, is refused
    // too. The upper bound limits the work: at one pulse per 0.25 s, a wait of 1000000 s already
    // means 4000000 pulses.
    if (!seconds || !(*seconds >= 0.0) || *seconds > 1e6) return Failure{"wait takes a number of seconds"};
    desktop_.advance(*seconds);
    return std::nullopt;
}

std::optional<Failure> Simulation::menu(const ScriptStatement& statement) {
    const auto& args = statement.args;
    if (args.size() != 1 || (args[0] != "convert" && args[0] != "undo")) return Failure{"menu takes convert or undo"};
    // Asks monitor() and not monitor_, so the menu commands also work after the application has
    // been launched.
    app::EventMonitor* watching = monitor();
    if (watching == nullptr) return Failure{"no keyboard monitor runs"};
    if (args[0] == "convert") {
        watching->convertNow();
    } else if (watching->canUndo()) {
        // With nothing to undo, the statement does nothing and still succeeds, so the script goes
        // on.
        watching->undoNow();
    }
    desktop_.settle();
    return std::nullopt;
}

std::optional<Failure> Simulation::type(const ScriptStatement& statement) {
    // Takes the unsplit rest of the line, because the split words would lose the exact blanks
    // between them.
    std::string typed = statement.rest;
    // A leading quote makes the rest one quoted text with escapes, so a text that itself begins
    // with a quote has to be written quoted, with \" inside.
    if (!typed.empty() && typed.front() == '"') {
        auto quoted = unquoteText(typed);
        if (!quoted) return Failure{"type: the quoted text is not well formed"};
        typed = std::move(*quoted);
    }
    if (const auto missing = desktop_.typeText(typed)) {
        // At most "U+" and eight hexadecimal digits with a terminating zero, 11 bytes, so 16 are
        // enough.
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*missing));
        return Failure{std::string("type: ") + code + " has no key on the US layout (use key CODE \"TEXT\")"};
    }
    return std::nullopt;
}

std::optional<Failure> Simulation::press(const ScriptStatement& statement) {
    const auto& args = statement.args;
    if (args.empty()) return Failure{"press takes a key"};
    sim::EventFlags modifiers = 0;
    // Starts at 1 because word 0 is the key. Modifiers are checked before any key is pressed, so a
    // misspelt one leaves the desktop as it was.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const auto modifier = parseModifier(args[i]);
        if (!modifier) return Failure{"press: unknown modifier \"" + args[i] + "\""};
        modifiers |= *modifier;
    }
    // Names are tried before characters, so "space" and "f1" are found here, and a single
    // character goes on to the layout lookup.
    if (const auto named = sim::UsKeyboard::namedKey(args[0])) {
        desktop_.press(*named, modifiers);
        return std::nullopt;
    }
    const std::u32string scalars = platform::utf32FromUtf8(args[0]);
    // Must be exactly one code point, so a longer word that is not a key name is refused instead
    // of having its first letter pressed.
    const auto stroke = scalars.size() == 1 ? sim::UsKeyboard::strokeFor(scalars[0]) : std::nullopt;
    if (!stroke) return Failure{"press: \"" + args[0] + "\" is neither a named key nor a key of the US layout"};
    // Adds the Shift that the character needs to the modifiers given: "press A ctrl" presses the A
    // key with Control and Shift.
    desktop_.press(stroke->keyCode, modifiers | (stroke->shift ? sim::ModifierFlags::shift : 0));
    return std::nullopt;
}

std::optional<Failure> Simulation::key(const ScriptStatement& statement) {
    const auto& args = statement.args;
    const auto code = args.empty() ? std::nullopt : parseInteger(args[0]);
    // The limit matches the 16-bit key code used below; without it 65536 would wrap round to 0 and
    // press another key.
    if (!code || *code < 0 || *code > 0xFFFF) return Failure{"key takes a key code from 0 to 65535"};
    // Three cases are kept apart: empty lets the layout supply the text, an empty string carries
    // no text, and any other string is carried as it is.
    std::optional<std::u16string> carried;
    sim::EventFlags modifiers = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // Quotes decide the meaning of the second word: "shift" in quotes is text to carry, and
        // without them it is the modifier. A quoted word in a later place is read as a modifier.
        if (i == 1 && statement.quoted[i]) {
            carried = platform::utf16FromUtf8(args[i]);
            continue;
        }
        const auto modifier = parseModifier(args[i]);
        if (!modifier) return Failure{"key: unknown modifier \"" + args[i] + "\""};
        modifiers |= *modifier;
    }
    desktop_.press(static_cast<std::uint16_t>(*code), modifiers, std::move(carried));
    return std::nullopt;
}

std::optional<Failure> Simulation::set(const ScriptStatement& statement) {
    const auto& args = statement.args;
    if (args.empty()) return Failure{"set takes a settings key and a value"};
    const std::string key = args[0].starts_with("tolva.") ? args[0] : "tolva." + args[0];
    // Handled before the check for a single value, because the list takes any number of
    // identifiers, and none stores an empty list.
    if (key == app::SettingsStore::kExcludedBundleIDsKey) {
        preferences_.setStringArray(key, std::vector<std::string>(args.begin() + 1, args.end()));
        return std::nullopt;
    }
    if (args.size() != 2) return Failure{"set " + args[0] + " takes one value"};
    const std::string& value = args[1];
    // The first reading that fits decides the stored type, so the order matters: "on" is a
    // boolean, "3" an integer, "0.75" a real, and anything else text. Trying the general number
    // before the integer could store 3 as a real.
    if (const auto flag = parseSwitch(value)) {
        preferences_.set(key, platform::PreferenceValue::boolean(*flag));
    } else if (const auto integer = parseInteger(value)) {
        preferences_.set(key, platform::PreferenceValue::integer(*integer));
    } else if (const auto number = parseNumber(value)) {
        preferences_.set(key, platform::PreferenceValue::real(*number));
    } else {
        preferences_.set(key, platform::PreferenceValue::text(value));
    }
    return std::nullopt;
}

std::optional<Failure> Simulation::exclude(const ScriptStatement& statement) {
    const auto& args = statement.args;
    const std::string_view key = app::SettingsStore::kExcludedBundleIDsKey;
    // A missing list counts as empty, so the first "exclude add" creates it.
    std::vector<std::string> list = preferences_.stringArray(key).value_or(std::vector<std::string>{});
    if (args.size() == 1 && args[0] == "clear") {
        list.clear();
    } else if (args.size() == 2 && args[0] == "add") {
        // An identifier already present is not added again, and the order of the list stays the
        // same.
        if (std::find(list.begin(), list.end(), args[1]) == list.end()) list.push_back(args[1]);
    } else if (args.size() == 2 && args[0] == "remove") {
        // Removing an identifier that is not in the list changes nothing and is not an error.
        std::erase(list, args[1]);
    } else {
        return Failure{"exclude takes add ID, remove ID or clear"};
    }
    // Reached only for a well-formed action, as the error branch returns first. After clear, an
    // empty list is stored and the key stays present.
    preferences_.setStringArray(key, list);
    return std::nullopt;
}

// Common path for the on/off statements: the word is checked first, then the change is made, and
// the desktop settles before the next line runs. The error uses the statement's own word, so the
// callers need no message of their own.
std::optional<Failure> Simulation::onOff(const ScriptStatement& statement, const std::function<void(bool)>& change) {
    const auto on = statement.args.size() == 1 ? parseSwitch(statement.args[0]) : std::nullopt;
    if (!on) return Failure{statement.word + " takes on or off"};
    change(*on);
    desktop_.settle();
    return std::nullopt;
}

// print field [ID]: the text of the front application's field, or of ID's.
std::optional<Failure> Simulation::printField(const std::vector<std::string>& args, std::ostream& out) {
    // args still begins with the word "field", so an identifier is at index 1. Unlike the app
    // statement, an unknown identifier is an error here and adds no application.
    sim::SimApplication* target = args.size() == 2 ? desktop_.workspace().find(args[1]) : desktop_.workspace().front();
    if (target == nullptr) return Failure{"print field: no such application"};
    out << "field " << target->bundleIdentifier().value_or("?") << ' ' << quoteText(target->field().text()) << '\n';
    return std::nullopt;
}

// print log [N]: the last N lines of the event log (10 unless given).
std::optional<Failure> Simulation::printLog(const std::vector<std::string>& args, std::ostream& out) {
    // args[0] is "log", so a count is at index 1. A word that is not an integer leaves count empty
    // and fails on the next line instead of falling back to 10.
    const auto count = args.size() == 2 ? parseInteger(args[1]) : std::optional<std::int64_t>(10);
    if (!count || *count < 0) return Failure{"print log takes a number of lines"};
    std::string line = "log [";
    const auto lines = app::DiagnosticLog::recentLines(static_cast<std::size_t>(*count));
    // Each entry is quoted, so line breaks inside a log line cannot break the promise of one
    // output line per statement.
    for (std::size_t i = 0; i < lines.size(); ++i) line.append(i > 0 ? "," : "").append(quoteText(lines[i]));
    out << line << "]\n";
    return std::nullopt;
}

std::optional<Failure> Simulation::print(const ScriptStatement& statement, std::ostream& out) {
    const auto& args = statement.args;
    // A bare print leaves this empty, matches none of the targets and ends in the error at the
    // bottom.
    const std::string what = args.empty() ? "" : args[0];
    app::EventMonitor* watching = monitor();
    // These two targets use the monitor pointer below, so its absence is reported here. field, log
    // and status do not need it and work without one.
    if ((what == "note" || what == "monitor") && watching == nullptr) {
        return Failure{"no keyboard monitor runs"};
    }
    if (what == "field" && args.size() <= 2) return printField(args, out);
    if (what == "note" && args.size() == 1) {
        out << "note " << quoteText(watching->lastKeyNote()) << '\n';
        return std::nullopt;
    }
    if (what == "log" && args.size() <= 2) return printLog(args, out);
    if (what == "status" && args.size() == 1) {
        // Shows the file as it stands and does not refresh it, so its counts can trail those of
        // "print monitor" until the next pulse.
        out << "status " << quoteText(files_->contents(app::statusFilePath()).value_or("")) << '\n';
        return std::nullopt;
    }
    if (what == "monitor" && args.size() == 1) {
        out << "monitor keys=" << watching->keysSeen() << " converts=" << watching->converts()
            << " canUndo=" << text(watching->canUndo()) << " tap=" << text(watching->isRunning())
            << " imeBlocked=" << text(watching->imeBlocked()) << '\n';
        return std::nullopt;
    }
    return Failure{"print takes field [ID], note, log [N], status, monitor, source, selections or switcher"};
}

// Problems found before the script starts give 2, and a line that fails gives 1. Output from
// earlier lines stays printed, because statements write as they run.
int runSimulate(CommandArgs args) {
    if (wants_help(args)) {
        std::cout << kHelp << '\n' << InputSourceLines::help() << '\n' << ShellLines::help();
        return 0;
    }
    if (args.size() > 1) {
        std::cerr << "tolva simulate: one script at most\n" << kHelp;
        return 2;
    }
    // Declared outside the branch because in may point at it for the whole loop; standard input
    // stays the source when no file is named.
    std::ifstream file;
    std::istream* in = &std::cin;
    if (!args.empty() && args[0] != "-") {
        file.open(args[0]);
        if (!file) {
            std::cerr << "tolva simulate: cannot read " << args[0] << '\n';
            return 2;
        }
        in = &file;
    }
    // Loaded before the first line is read, so without an engine no statement runs.
    const std::shared_ptr<Engine> engine = load_engine("simulate");
    if (!engine) return 2;

    Simulation simulation(engine);
    std::size_t number = 0;
    while (const auto line = read_line(*in)) {
        // Counts each line read, blank ones and comments included, so the number in a message
        // matches what an editor shows.
        ++number;
        // Checked before parsing, so the parser and the key lookup are given UTF-8 text.
        if (!is_valid_utf8(*line)) {
            std::cerr << "tolva simulate: line " << number << ": not UTF-8\n";
            return 1;
        }
        const auto parsed = parseScriptLine(*line, number);
        // An empty result means there is nothing to run on this line; a malformed one comes back
        // as a ScriptError instead.
        if (!parsed) continue;
        if (const auto* error = std::get_if<ScriptError>(&*parsed)) {
            std::cerr << "tolva simulate: line " << number << ": " << error->message << '\n';
            return 1;
        }
        if (const auto failure = simulation.run(std::get<ScriptStatement>(*parsed), std::cout)) {
            // Standard output is flushed first so that the results of earlier lines appear ahead
            // of the error when both streams go to the same place.
            std::cout.flush();
            std::cerr << "tolva simulate: line " << number << ": " << failure->message << '\n';
            return 1;
        }
    }
    return 0;
}

// Constructed during static initialization, which passes runSimulate to the registry under this
// name with no call in this code.
const CommandRegistration kRegistration(Command{
    "simulate", "replay a typing script on a simulated desktop with the keyboard monitor", runSimulate});

}  // namespace
}  // namespace tolva::cli
