/*
 * Runs the script statements that start, operate and print the application on a simulated desktop.
 * ShellLines::run first offers a statement to desktopStatement, which handles launches, the
 * engine, the login item, alerts and prints, and then looks up the others in a table of commands
 * that need a running application. State keeps what outlasts a launch, such as preferences, lock
 * and engine, and one Process for each launch, with `current` pointing at the running one. After a
 * command that works, the desktop settles and endCurrentIfAsked ends the application if its loop
 * was told to quit.
 */
#include "cli/simulate_shell_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "app/model/app_model.h"
#include "app/monitor/event_monitor.h"
#include "app/shell/settings_view_content.h"
#include "app/shell/shell_controller.h"
#include "app/shell/status_panel_content.h"
#include "facade/engine.h"
#include "sim/recording_shell_view.h"
#include "sim/sim_shell_roles.h"

namespace tolva::cli {

namespace {

using app::AppModel;
using app::ShellController;

constexpr std::string_view kHelp = R"help(Application statements: the application itself runs on the desktop (its
0.25 s status pulse, feedback clearing and other timers run as time passes;
"trust on|off" lets the desktop's keys be watched or not, "print status" shows
the status file it writes). A TITLE is the rest of the line or one quoted
text; in the titles of older scripts, the marks ⌃⌥ and ⌘ read as Ctrl+Alt+ and
Ctrl+, and "打開輔助使用設定…" reads as "顯示說明…". While an alert is up, only
"alert ok" and prints reach the application.
  launch [ARG...]       start the application with these arguments (for
                        example --preview-panel); while it runs, this starts a
                        second copy, which asks the first to come forward (its
                        status panel comes up) and quits. The first launch runs
                        as app.tolva.mac, the desktop's own application, and
                        stops the stand-alone monitor: from then on the
                        application's monitor watches the keys
  quit                  the application's quit command
  reopen                the user starts the running application again: it
                        comes forward as for a second copy
  status-item           click the status icon: show the status panel at the
                        icon, or hide it when it is up there
  dock TITLE            choose the item titled TITLE of the status icon's menu
  panel TITLE [VALUE]   use the status panel's control titled TITLE; a switch
                        takes on or off, "停頓秒數" a length in seconds
  panel-close           the status panel's close button
  settings TITLE [VALUE]  the same for the settings window
  onboarding TITLE      press the onboarding panel's button titled TITLE
  editor add-front|save|close   a button of the exclusion editor
  editor text TEXT      the user replaces the editor's text with TEXT (a
                        quoted text, so it can hold line breaks)
  alert ok              dismiss the alert on screen
  engine fail|ok        the engine fails to load, or loads, from the next launch
  login-item enabled|not-registered|requires-approval|not-found
                        whether the application starts at login: enabled, it
                        does; any of the other three, it does not
  login-item fail TEXT | login-item works
                        changes of starting at login fail with TEXT, or work

Application print statements, one line each:
  print app             app running pid=N | app not-running
  print dock-menu       dock-menu [LINE,...]   the status icon's menu: "[x]"
                        marks a check mark, " (off)" a disabled item, "---" a
                        separator, two leading spaces an item of the
                        pause-length submenu
  print model           model autoConvert=B ... feedback=TEXT|none ...
  print badge           badge TEXT | badge none   the status icon's mark
  print onboarding      onboarding shown|hidden TEXT [BUTTON,...] | none
  print feedback        feedback TEXT error=B | feedback none
  print panel           panel shown|hidden [preview] [ROW,...] | none
                        ("preview": placed centred, not at the status icon)
  print settings        settings shown|hidden [ROW,...] | none
  print editor          editor shown|hidden TEXT | none
  print status-item     status-item check-mark | orange-i | none   the status
                        icon: live, not live, or none shown
  print exclusions      exclusions [ID,...] | exclusions none (absent or not
                        a list of texts)
  print alert           alert TEXT TEXT | alert none
  print opened          opened [ADDRESS,...] prompts=0   the addresses the
                        application opened (no desktop here has a permission
                        prompt to raise)
  print login-item      login-item enabled|not-registered registers=N   N:
                        how often the application turned it on
)help";

// The whole text has to be one finite number: "0.5s" stops at the s and gives nothing, as do a
// leading blank or plus sign, which from_chars does not take. Negative numbers pass, so usePause
// compares the result with the lengths on offer.
std::optional<double> parseSeconds(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Gives nothing for any other word, which lets titleAndValue use it to test whether a last word is
// a value at all.
std::optional<bool> parseSwitch(std::string_view text) {
    if (text == "on") return true;
    if (text == "off") return false;
    return std::nullopt;
}

// The title of a statement: one quoted text, else the rest of the line.
std::optional<std::string> titleOf(std::string_view rest) {
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    // A rest that starts with a quote has to be one well-formed quoted text. The blanks were
    // trimmed above because unquoteText takes nothing after the closing quote.
    if (rest.starts_with('"')) return unquoteText(rest);
    return std::string(rest);
}

// The title a control has now for one an older script names: the shortcut marks ⌃⌥ and ⌘ are
// written Ctrl+Alt+ and Ctrl+, and the command that opened a permission setting shows the
// explanation of what the desktop lacks.
std::string currentTitle(std::string title) {
    // This title is compared and replaced as a whole, while the marks below are replaced wherever
    // they stand in a title.
    if (title == "打開輔助使用設定…") return "顯示說明…";
    for (const auto& [mark, written] :
         {std::pair<std::string_view, std::string_view>{"⌃⌥", "Ctrl+Alt+"}, {"⌘", "Ctrl+"}}) {
        // Goes on searching after the text just written in, so only the remainder of the title is
        // looked at. "⌃⌥Z" becomes "Ctrl+Alt+Z".
        for (auto at = title.find(mark); at != std::string::npos; at = title.find(mark, at + written.size())) {
            title.replace(at, mark.size(), written);
        }
    }
    return title;
}

// A control's title and, when the last word is on, off or a number, that value.
struct TitleAndValue {
    std::string title;
    std::optional<std::string> value;
};

// Gives nothing when there is no title or when a quoted title is not well formed. With "panel A B
// on" the title is "A B" and the value "on"; with "panel A B" the title is "A B" and there is no
// value.
std::optional<TitleAndValue> titleAndValue(const ScriptStatement& statement) {
    const auto& args = statement.args;
    if (args.empty()) return std::nullopt;
    const std::string& last = args.back();
    // The two parse calls test whether a value was read, not what it is: off gives an optional
    // holding false, which still counts. A single word is a title even if it looks like a value,
    // and so is a quoted last word. A title that itself ends in on, off or a number therefore has
    // to be quoted when no value follows.
    const bool hasValue = args.size() > 1 && !statement.quoted.back() && (parseSwitch(last) || parseSeconds(last));
    if (!hasValue) {
        auto title = titleOf(statement.rest);
        if (!title) return std::nullopt;
        return TitleAndValue{*title, std::nullopt};
    }
    // The quoted title was already decoded when the line was read, so it is taken from the
    // arguments as it is.
    if (args.size() == 2 && statement.quoted.front()) return TitleAndValue{args.front(), last};
    std::string_view rest = statement.rest;
    // An unquoted title is cut from the line as written, which keeps the blanks between its words
    // as they are. The value is the last word, so searching from the end finds it and not an equal
    // word in the title: "Go on on" leaves "Go on".
    rest = rest.substr(0, rest.rfind(last));
    auto title = titleOf(rest);
    if (!title) return std::nullopt;
    return TitleAndValue{*title, last};
}

// Quotes every item, so a comma or line break inside one cannot be mistaken for the list's own
// punctuation.
std::string list(const std::vector<std::string>& items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) text.append(i > 0 ? "," : "").append(quoteText(items[i]));
    return text + "]";
}

// A final line break ends the last line and adds no empty one, so "a\nb\n" gives two lines; an
// empty line in between is kept.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        // Without a further break, everything is removed at once and the loop ends; npos + 1 would
        // wrap to 0, remove nothing and loop for ever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

std::string number(double value) {
    char digits[64];
    auto written = std::to_chars(digits, digits + sizeof digits, value);
    // to_chars adds no ending zero, so the length comes from the pointer it returns. The buffer is
    // larger than the shortest form of any double, which is why the error code is not looked at.
    return std::string(digits, written.ptr);
}

const char* flag(bool value) { return value ? "true" : "false"; }

// The statuses a login item may have; only "enabled" starts the application at login.
const std::map<std::string_view, bool> kLoginStatuses = {
    {"not-registered", false},
    {"enabled", true},
    {"requires-approval", false},
    {"not-found", false},
};

}  // namespace

// What all the statements of one script work on. The desktop, the preferences and the application
// entry are borrowed and have to outlive it; the login item, the lock and the processes are its
// own.
struct ShellLines::State {
    explicit State(Desktop shared)
        : desktop(shared.desktop),
          preferences(shared.preferences),
          monitorRoles(shared.monitor),
          ownEntry(shared.ownEntry),
          engine(std::move(shared.engine)) {}

    // One process of the application: its roles, windows, model and controller. Every process
    // is kept until the end, so what it recorded stays readable.
    struct Process {
        // Every process gets its roles from the same autostart and the same lock in State, so a
        // second copy meets the lock that the first one uses.
        Process(State& state, std::int32_t pid)
            : roles(state.desktop, state.preferences, state.autostart, state.lock, state.monitorRoles),
              model(AppModel::make(state.desktop.loop())),
              processId(pid) {}

        sim::SimShellRoles roles;
        sim::RecordingShellView view;
        std::shared_ptr<AppModel> model;
        // Empty until launch() fills it: the controller is made from the roles, view and model of
        // a Process that already stands at its final address. Declared after them, so this
        // reference is released before they are destroyed.
        std::shared_ptr<ShellController> controller;
        std::int32_t processId;
    };

    sim::SimDesktop& desktop;
    sim::MemoryPreferencesStore& preferences;
    platform::MonitorRoles monitorRoles;
    sim::SimAutostart autostart;
    sim::SimInstanceLock lock;
    // The desktop's own application entry until the first launch takes it, and null from then on.
    sim::SimApplication* ownEntry;
    // Kept for later launches once it is loaded; while null, loadEngine loads the embedded one
    // when asked.
    std::shared_ptr<const Engine> engine;
    bool engineFails = false;
    // Holds pointers, so that growing the vector leaves each Process where it is and `current`
    // stays valid. Declared after autostart and lock, which the processes are built from, so the
    // processes are destroyed first.
    std::vector<std::unique_ptr<Process>> processes;
    // Points into processes and owns nothing; null while the application is not running.
    Process* current = nullptr;

    // engineFails is tested before the kept engine, so a simulated failure works even after an
    // earlier launch has loaded one. A load that fails keeps nothing, and the next call tries
    // again.
    std::variant<std::shared_ptr<const Engine>, Engine::Error> loadEngine() {
        if (engineFails) return Engine::Error{Engine::Error::Kind::unreadableLexicon, {}};
        if (!engine) {
            auto loaded = ShellController::loadEmbeddedEngine();
            if (auto* error = std::get_if<Engine::Error>(&loaded)) return *error;
            engine = std::get<std::shared_ptr<const Engine>>(std::move(loaded));
        }
        return engine;
    }

    // The alert on screen: only the running application shows alerts.
    std::optional<app::Alert> alert() const { return current ? current->view.currentAlert() : std::nullopt; }

    // Adds a Process for every launch, also for one whose start() gives false, so that printOpened
    // can still read what it did. `current` changes only when start() gives true; a second copy
    // leaves it at the running application.
    void launch(const std::vector<std::string>& arguments) {
        std::vector<std::string> commandLine = {"tolva"};
        commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
        // The first launch is the desktop's own application; later ones are new processes of it.
        sim::SimApplication* entry = std::exchange(ownEntry, nullptr);
        // From the second launch on ownEntry is null, so each launch adds an entry with the same
        // identifier to the workspace and takes its process id from that.
        if (entry == nullptr) entry = &desktop.workspace().addApplication("app.tolva.mac", "Tolva");
        processes.push_back(std::make_unique<Process>(*this, entry->processIdentifier()));
        Process& process = *processes.back();
        // The lambda captures this and not the engine, so engineFails and engine are read when the
        // controller asks for an engine.
        process.controller =
            ShellController::make(process.roles.roles(), process.view, process.model,
                                  {std::move(commandLine), process.processId}, [this] { return loadEngine(); });
        const bool started = process.controller->start();
        // Comes before the test of started, so that what a second copy asked of the running
        // application is carried out as well.
        desktop.settle();
        // A second copy asked the running one to come forward and ends at once.
        if (!started) return;
        // From here on alert() and the commands see this process. If starting it already told the
        // loop to quit, the next call ends it again.
        current = &process;
        endCurrentIfAsked();
    }

    // Carries out the end the application asked for (its main loop told to quit): its shut-down,
    // then the end of the process.
    void endCurrentIfAsked() {
        if (current == nullptr || !desktop.loop().quitRequested()) return;
        // The loop belongs to the desktop and outlasts the process. A request left standing would
        // still be there when the next launch reaches this check, and would end that one too.
        desktop.loop().clearQuit();
        current->controller->shutDown();
        // Follows shutDown, which is reached through this pointer. The Process itself stays in
        // processes; the desktop then settles with no application current.
        current = nullptr;
        desktop.settle();
    }

    // Statements about the desktop, valid whether the application runs or not; nullopt when the
    // statement is none of them.
    std::optional<Outcome> desktopStatement(const ScriptStatement& statement, std::ostream& out);
    // In these and the handlers below, an empty result means that the statement worked, and a text
    // says why it failed.
    std::optional<std::string> launchStatement(const std::vector<std::string>& args);
    std::optional<std::string> engineStatement(const std::vector<std::string>& args);
    std::optional<std::string> loginItemStatement(const std::vector<std::string>& args);
    std::optional<std::string> alertStatement(const std::vector<std::string>& args);

    // Statements that use the running application, by their first word; the desktop settles after
    // each one that works.
    using Command = std::optional<std::string> (State::*)(const ScriptStatement& statement);
    // The table holds pointers to members, so one static table serves any State;
    // applicationStatement calls the entry it is given on this.
    static const std::map<std::string_view, Command>& applicationCommands();
    std::optional<std::string> applicationStatement(Command command, const ScriptStatement& statement);
    std::optional<std::string> quit(const ScriptStatement& statement);
    std::optional<std::string> reopen(const ScriptStatement& statement);
    std::optional<std::string> clickStatusIcon(const ScriptStatement& statement);
    std::optional<std::string> closeStatusPanel(const ScriptStatement& statement);
    std::optional<std::string> chooseFromStatusMenu(const ScriptStatement& statement);
    std::optional<std::string> pressOnboardingButton(const ScriptStatement& statement);
    std::optional<std::string> useControl(const ScriptStatement& statement);
    std::optional<std::string> editor(const ScriptStatement& statement);

    using Printer = void (State::*)(std::ostream& out);
    static const std::map<std::string_view, Printer>& desktopPrinters();
    static const std::map<std::string_view, Printer>& applicationPrinters();
    // Asks both tables, whether the application runs or not, so that print() can answer "the
    // application is not running" for a name that it knows, while an unknown name is left to
    // others.
    static bool isPrintable(std::string_view what) {
        return desktopPrinters().contains(what) || applicationPrinters().contains(what);
    }
    std::optional<std::string> print(const std::string& what, std::ostream& out);
    void printApp(std::ostream& out);
    void printExclusions(std::ostream& out);
    void printAlert(std::ostream& out);
    void printOpened(std::ostream& out);
    void printLoginItem(std::ostream& out);
    void printStatusMenu(std::ostream& out);
    void printModel(std::ostream& out);
    void printBadge(std::ostream& out);
    void printOnboarding(std::ostream& out);
    void printFeedback(std::ostream& out);
    void printPanel(std::ostream& out);
    void printSettings(std::ostream& out);
    void printEditor(std::ostream& out);
    void printStatusIcon(std::ostream& out);
};

namespace {

// Whether a window shows the control, and what using it said.
struct ControlUsed {
    // False lets the search go on to the next control. True ends it, even when failure says that
    // the control could not be used.
    bool found = false;
    std::optional<std::string> failure;
};

// The control a statement names, used with the statement's value: a visitor of the status panel's
// rows and the settings window's controls alike, which uses the one with the title.
class ControlUse {
public:
    // Keeps references to both arguments, so they have to outlive it; useControl makes one for a
    // single statement.
    ControlUse(ShellController& controller, const TitleAndValue& control)
        : controller_(controller), control_(control) {}

    ControlUsed operator()(const app::SwitchRow& row) {
        if (row.title != control_.title) return {};
        // A missing value and a number both end up as nothing here and get the same message.
        const auto on = control_.value ? parseSwitch(*control_.value) : std::nullopt;
        if (!on) return failed("the switch " + quoteText(row.title) + " takes on or off");
        // The last argument is where usePause passes its seconds; a switch has none to give.
        controller_.perform(row.onChange, *on, 0);
        return {true, std::nullopt};
    }
    // The panel's row and the settings window's choice name their offers differently, so each
    // overload hands its own to the shared usePause.
    ControlUsed operator()(const app::PauseSecondsRow& row) { return usePause(row.title, row.choices); }
    ControlUsed operator()(const app::PauseSecondsChoice& choice) { return usePause(choice.title, choice.options); }
    ControlUsed operator()(const app::MenuRow& row) { return useButton(row); }
    ControlUsed operator()(const app::FormButton& button) { return useButton(button); }
    // std::visit needs an overload for every kind of control, and a divider has no title to match.
    ControlUsed operator()(const app::Divider&) { return {}; }

private:
    // Sets found as well: a control with the title exists, so the search must stop and this reason
    // be reported, not that no such control is shown.
    static ControlUsed failed(std::string failure) { return {true, std::move(failure)}; }

    // A status panel row or a settings window button.
    template <typename Button>
    ControlUsed useButton(const Button& button) {
        if (button.title != control_.title) return {};
        // Comes before the test for enabled, so a disabled button given a value is reported for
        // the value.
        if (control_.value) return failed(quoteText(button.title) + " takes no value");
        if (!button.enabled) return failed(quoteText(button.title) + " is disabled");
        controller_.perform(button.action, false, 0);
        return {true, std::nullopt};
    }

    // The panel's pause-length buttons or the settings window's choice; each offers its seconds.
    template <typename Offers>
    ControlUsed usePause(const std::string& title, const Offers& offers) {
        if (title != control_.title) return {};
        const auto seconds = control_.value ? parseSeconds(*control_.value) : std::nullopt;
        // seconds is tested first, so the lambda does not read an empty optional. A missing value
        // and a word such as on are refused together with a length that is not on offer.
        const bool offered = seconds && std::any_of(offers.begin(), offers.end(),
                                                    [&](const auto& offer) { return offer.seconds == *seconds; });
        if (!offered) return failed(quoteText(title) + " offers 0.5, 0.7, 1, 1.5 and 2 seconds");
        controller_.perform(app::ShellCommand::applyPauseSeconds, false, *seconds);
        return {true, std::nullopt};
    }

    ShellController& controller_;
    const TitleAndValue& control_;
};

// Uses the first of the controls with the statement's title.
template <typename Controls>
ControlUsed useFirstTitled(const Controls& controls, ControlUse& use) {
    for (const auto& control : controls) {
        // std::visit picks the overload of ControlUse for the control's kind. The first title that
        // matches ends the search even if using it failed, so a later control with the same title
        // is not reached.
        if (ControlUsed used = std::visit(use, control); used.found) return used;
    }
    return {};
}

// Searches the content that the model gives at this moment, not a recorded copy of the panel.
ControlUsed usePanelControl(const AppModel& model, ControlUse& use) {
    return useFirstTitled(app::statusPanelContent(model), use);
}

// The controls are grouped in sections, which are searched in order; a title that occurs in two
// sections means the one in the earlier section.
ControlUsed useSettingsControl(const AppModel& model, ControlUse& use) {
    for (const auto& section : app::settingsViewContent(model).sections) {
        if (ControlUsed used = useFirstTitled(section, use); used.found) return used;
    }
    return {};
}

}  // namespace

ShellLines::ShellLines(Desktop desktop) : state_(std::make_unique<State>(std::move(desktop))) {}

// Defined here because State is complete only in this file, and destroying it needs the complete
// type.
ShellLines::~ShellLines() = default;

bool ShellLines::running() const { return state_->current != nullptr; }

// Asks the current controller at each call; null while the application is not running, and the
// answer may differ after the next launch.
app::EventMonitor* ShellLines::monitor() { return state_->current ? state_->current->controller->monitor() : nullptr; }

std::string_view ShellLines::help() { return kHelp; }

ShellLines::Outcome ShellLines::run(const ScriptStatement& statement, std::ostream& out) {
    // desktopStatement gives an outcome for every print, even for a name it does not know, so a
    // print does not get as far as the command table.
    if (auto outcome = state_->desktopStatement(statement, out)) return *outcome;
    const auto& commands = State::applicationCommands();
    const auto command = commands.find(statement.word);
    // A default Outcome means that the word is none of these statements. A known command that
    // fails gives Outcome{true, reason} instead.
    if (command == commands.end()) return {};
    return Outcome{true, state_->applicationStatement(command->second, statement)};
}

// Statements about the desktop

std::optional<ShellLines::Outcome> ShellLines::State::desktopStatement(const ScriptStatement& statement,
                                                                       std::ostream& out) {
    const std::string& word = statement.word;
    const auto& args = statement.args;
    if (word == "launch") return Outcome{true, launchStatement(args)};
    if (word == "engine") return Outcome{true, engineStatement(args)};
    if (word == "login-item") return Outcome{true, loginItemStatement(args)};
    if (word == "alert") return Outcome{true, alertStatement(args)};
    if (word != "print") return std::nullopt;
    // A print of something else is another part's statement.
    if (args.size() != 1 || !isPrintable(args[0])) return Outcome{};
    return Outcome{true, print(args[0], out)};
}

std::optional<std::string> ShellLines::State::launchStatement(const std::vector<std::string>& args) {
    // alert() asks the running application, so this refuses a second copy while the first has an
    // alert up; with no application running there is nothing to wait for.
    if (alert()) return "an alert is waiting to be dismissed";
    launch(args);
    return std::nullopt;
}

std::optional<std::string> ShellLines::State::engineStatement(const std::vector<std::string>& args) {
    if (args.size() != 1 || (args[0] != "fail" && args[0] != "ok")) return "engine takes fail or ok";
    // A loaded engine stays in `engine` while failing is switched on, so "engine ok" brings it
    // back without loading it again.
    engineFails = args[0] == "fail";
    return std::nullopt;
}

std::optional<std::string> ShellLines::State::loginItemStatement(const std::vector<std::string>& args) {
    if (args.size() == 1 && kLoginStatuses.contains(args[0])) {
        // The four statuses come down to one flag, so after requires-approval or not-found the
        // print shows not-registered.
        autostart.setEnabled(kLoginStatuses.at(args[0]));
    } else if (args.size() == 1 && args[0] == "works") {
        autostart.setFailure(std::nullopt);
    } else if (args.size() == 2 && args[0] == "fail") {
        // The message has to be a single argument, so a text of several words needs quotes.
        autostart.setFailure(args[1]);
    } else {
        return "login-item takes a status, fail TEXT or works";
    }
    return std::nullopt;
}

std::optional<std::string> ShellLines::State::alertStatement(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0] != "ok") return "alert takes ok";
    // alert() comes first because it gives nothing when current is null, which keeps dismissAlert
    // from being called through a null pointer.
    if (!alert() || !current->view.dismissAlert()) return "no alert is on screen";
    desktop.settle();
    // Dismissing an alert can lead the application to quit; checking after the desktop has settled
    // ends it within this statement.
    endCurrentIfAsked();
    return std::nullopt;
}

// Statements that use the running application

const std::map<std::string_view, ShellLines::State::Command>& ShellLines::State::applicationCommands() {
    // panel and settings share useControl, which looks at the statement's word again to tell them
    // apart.
    static const std::map<std::string_view, Command> commands = {
        {"quit", &State::quit},
        {"reopen", &State::reopen},
        {"status-item", &State::clickStatusIcon},
        {"dock", &State::chooseFromStatusMenu},
        {"panel", &State::useControl},
        {"panel-close", &State::closeStatusPanel},
        {"settings", &State::useControl},
        {"onboarding", &State::pressOnboardingButton},
        {"editor", &State::editor},
    };
    return commands;
}

// Makes the checks that hold for every command, so the handlers use current without testing it. A
// command that fails returns before the desktop settles.
std::optional<std::string> ShellLines::State::applicationStatement(Command command, const ScriptStatement& statement) {
    if (current == nullptr) return "the application is not running";
    if (alert()) return "an alert is waiting to be dismissed";
    // Calls the handler found in the table on this object; an empty optional means that it worked
    // and the steps below follow.
    if (auto failure = (this->*command)(statement)) return failure;
    desktop.settle();
    endCurrentIfAsked();
    return std::nullopt;
}

std::optional<std::string> ShellLines::State::quit(const ScriptStatement&) {
    // current stays set while the handler runs; the process is let go in applicationStatement,
    // once the loop reports that it was told to quit.
    current->controller->quit();
    return std::nullopt;
}

std::optional<std::string> ShellLines::State::reopen(const ScriptStatement&) {
    // Goes straight to the running process's instance role, so unlike a second launch it adds no
    // Process and no workspace entry.
    current->roles.instance().askToComeForward();
    return std::nullopt;
}

std::optional<std::string> ShellLines::State::clickStatusIcon(const ScriptStatement&) {
    ShellController& controller = *current->controller;
    if (!controller.hasStatusIcon()) return "there is no status item";
    controller.statusIconActivated();
    return std::nullopt;
}

std::optional<std::string> ShellLines::State::closeStatusPanel(const ScriptStatement&) {
    if (!current->view.panel) return "the status panel is not shown";
    // Tells the controller and leaves the recorded view alone, so the application itself deals
    // with the closed panel.
    current->controller->statusPanelClosed();
    return std::nullopt;
}

// The menu is asked for anew at each statement, so an item goes by the title it has now.
// currentTitle is used for the search only; the messages quote the title as the script gave it.
std::optional<std::string> ShellLines::State::chooseFromStatusMenu(const ScriptStatement& statement) {
    ShellController& controller = *current->controller;
    const auto title = titleOf(statement.rest);
    if (!title) return "dock: the quoted title is not well formed";
    // Held in a local because item is a pointer found in this menu and is still used in the call
    // to perform.
    const app::Menu menu = controller.statusMenu();
    const app::MenuItem* item = app::findMenuItem(menu, currentTitle(*title));
    if (item == nullptr) return "the Dock menu has no item " + quoteText(*title);
    if (!item->enabled) return "the Dock menu item " + quoteText(*title) + " is disabled";
    // An item that leads to a submenu is refused here and not performed, even though it was found
    // and is enabled.
    if (!item->submenu.empty()) return "the Dock menu item " + quoteText(*title) + " opens a submenu";
    controller.perform(*item);
    return std::nullopt;
}

// Unlike the dock and control statements, this compares the title as written, without
// currentTitle.
std::optional<std::string> ShellLines::State::pressOnboardingButton(const ScriptStatement& statement) {
    const auto& shown = current->view.onboarding;
    if (!shown) return "the onboarding panel is not shown";
    const auto title = titleOf(statement.rest);
    const app::OnboardingButton* pressed = nullptr;
    // The test for an empty title matters because a button can have one, which printOnboarding
    // leaves out; without it, a statement with no title would press that button. If both titles
    // match, the second button is the one pressed.
    if (title && !title->empty() && shown->first.title == *title) pressed = &shown->first;
    if (title && !title->empty() && shown->second.title == *title) pressed = &shown->second;
    if (pressed == nullptr) return "the onboarding panel has no such button";
    current->controller->onboardingChosen(pressed->action);
    return std::nullopt;
}

// First makes sure that the window named by the statement is up, then searches the content built
// from the model. The model has content even while the window is hidden, so without that check a
// hidden control could be used.
std::optional<std::string> ShellLines::State::useControl(const ScriptStatement& statement) {
    const bool panel = statement.word == "panel";
    if (panel && !current->view.panel) return "the status panel is not shown";
    if (!panel && !current->view.settingsVisible) return "the settings window is not shown";
    auto control = titleAndValue(statement);
    if (!control) return statement.word + " takes a control's title";
    // Has to come before the search: ControlUse keeps a reference to this control and compares its
    // title exactly.
    control->title = currentTitle(std::move(control->title));
    ControlUse use(*current->controller, *control);
    const ControlUsed used = panel ? usePanelControl(*current->model, use) : useSettingsControl(*current->model, use);
    if (!used.found) return "no control " + quoteText(control->title) + " is shown";
    // Empty when the control was used; otherwise the reason why a control that was found refused
    // the value or was disabled.
    return used.failure;
}

std::optional<std::string> ShellLines::State::editor(const ScriptStatement& statement) {
    app::ExclusionEditor* editor = current->view.editor;
    // An editor that exists but is hidden counts as not shown, so its buttons cannot be used,
    // although printEditor can still read its text.
    if (editor == nullptr || !editor->isVisible()) return "the exclusion editor is not shown";
    const auto& args = statement.args;
    if (args.size() == 1 && args[0] == "add-front") {
        editor->addFront();
    } else if (args.size() == 1 && args[0] == "save") {
        editor->save();
    } else if (args.size() == 1 && args[0] == "close") {
        // Closing goes through the controller, while the other three forms act on the editor
        // itself.
        current->controller->exclusionEditorClosed();
    } else if (args.size() == 2 && args[0] == "text" && statement.quoted[1]) {
        // The argument is already decoded, so an \n written in the quoted text is a line break
        // here.
        editor->setText(args[1]);
    } else {
        return "editor takes add-front, save, close or text with a quoted text";
    }
    return std::nullopt;
}

// Prints

// What the desktop keeps whether the application runs or not.
const std::map<std::string_view, ShellLines::State::Printer>& ShellLines::State::desktopPrinters() {
    // print() calls these without looking at current, so each one has to cope with no application
    // running.
    static const std::map<std::string_view, Printer> printers = {
        {"app", &State::printApp},       {"exclusions", &State::printExclusions}, {"alert", &State::printAlert},
        {"opened", &State::printOpened}, {"login-item", &State::printLoginItem},
    };
    return printers;
}

// What the running application shows.
const std::map<std::string_view, ShellLines::State::Printer>& ShellLines::State::applicationPrinters() {
    // These use current without testing it, because print() turns the statement away first when it
    // is null.
    static const std::map<std::string_view, Printer> printers = {
        {"dock-menu", &State::printStatusMenu},
        {"model", &State::printModel},
        {"badge", &State::printBadge},
        {"onboarding", &State::printOnboarding},
        {"feedback", &State::printFeedback},
        {"panel", &State::printPanel},
        {"settings", &State::printSettings},
        {"editor", &State::printEditor},
        {"status-item", &State::printStatusIcon},
    };
    return printers;
}

// Tries the desktop's printers before it asks for a running application, so "print app" works at
// any time while "print panel" fails when nothing runs.
std::optional<std::string> ShellLines::State::print(const std::string& what, std::ostream& out) {
    if (const auto found = desktopPrinters().find(what); found != desktopPrinters().end()) {
        (this->*found->second)(out);
        return std::nullopt;
    }
    if (current == nullptr) return "the application is not running";
    // desktopStatement let only names from the two tables through, so a name that gets this far is
    // in this one.
    if (const auto found = applicationPrinters().find(what); found != applicationPrinters().end()) {
        (this->*found->second)(out);
    }
    return std::nullopt;
}

void ShellLines::State::printApp(std::ostream& out) {
    out << (current ? "app running pid=" + std::to_string(current->processId) : std::string("app not-running")) << '\n';
}

void ShellLines::State::printExclusions(std::ostream& out) {
    // Reads the preferences store and not the application, so it works before the first launch. An
    // empty list prints as [], a missing one as none.
    const auto identifiers = preferences.stringArray(app::SettingsStore::kExcludedBundleIDsKey);
    out << "exclusions " << (identifiers ? list(*identifiers) : std::string("none")) << '\n';
}

void ShellLines::State::printAlert(std::ostream& out) {
    const auto shown = alert();
    out << "alert "
        << (shown ? quoteText(shown->messageText) + " " + quoteText(shown->informativeText) : std::string("none"))
        << '\n';
}

void ShellLines::State::printOpened(std::ostream& out) {
    std::vector<std::string> opened;
    // Goes through every process in launch order, including ended ones and second copies, so
    // addresses stay listed after the application has quit.
    for (const auto& process : processes) {
        const auto& addresses = process->roles.urls().opened();
        opened.insert(opened.end(), addresses.begin(), addresses.end());
    }
    out << "opened " << list(opened) << " prompts=0\n";
}

void ShellLines::State::printLoginItem(std::ostream& out) {
    out << "login-item " << (autostart.isEnabled() ? "enabled" : "not-registered")
        << " registers=" << autostart.enableCalls() << '\n';
}

void ShellLines::State::printStatusMenu(std::ostream& out) {
    // Each line of the menu's text becomes one quoted item, which puts the whole menu on a single
    // printed line.
    out << "dock-menu " << list(linesOf(app::menuText(current->controller->statusMenu()))) << '\n';
}

// The feedback text is quoted and its absence is not, so a feedback that reads none prints as
// "none" in quotes and cannot be mixed up with having no feedback.
void ShellLines::State::printModel(std::ostream& out) {
    const AppModel& model = *current->model;
    const auto& feedback = model.feedback();
    out << "model autoConvert=" << flag(model.autoConvert()) << " pauseOnIdle=" << flag(model.pauseOnIdle())
        << " pauseSeconds=" << number(model.pauseSeconds())
        << " switchToChineseIME=" << flag(model.switchToChineseIME()) << " openAtLogin=" << flag(model.openAtLogin())
        << " isTrusted=" << flag(model.isTrusted()) << " isTapRunning=" << flag(model.isTapRunning())
        << " isLive=" << flag(model.isLive()) << " imeBlocked=" << flag(model.imeBlocked())
        << " canUndo=" << flag(model.canUndo())
        << " feedback=" << (feedback ? quoteText(*feedback) : std::string("none"))
        << " feedbackIsError=" << flag(model.feedbackIsError()) << '\n';
}

void ShellLines::State::printBadge(std::ostream& out) {
    const auto& icon = current->view.icon;
    // No icon at all and an icon without a badge both print as none.
    const auto badge = icon ? icon->badge : std::nullopt;
    out << "badge " << (badge ? quoteText(*badge) : std::string("none")) << '\n';
}

void ShellLines::State::printOnboarding(std::ostream& out) {
    const sim::RecordingShellView& view = current->view;
    // lastOnboarding keeps the content for printing after the panel has gone, while
    // view.onboarding tells whether it is up now. So "none" means that this process has not shown
    // the panel yet.
    if (!view.lastOnboarding) {
        out << "onboarding none\n";
        return;
    }
    const app::OnboardingContent& content = *view.lastOnboarding;
    std::vector<std::string> buttons;
    for (const auto* button : {&content.first, &content.second}) {
        // A button with an empty title is not listed, just as it cannot be pressed.
        if (!button->title.empty()) buttons.push_back(button->title);
    }
    out << "onboarding " << (view.onboarding ? "shown " : "hidden ") << quoteText(content.message) << ' '
        << list(buttons) << '\n';
}

void ShellLines::State::printFeedback(std::ostream& out) {
    const AppModel& model = *current->model;
    const auto& feedback = model.feedback();
    out << "feedback "
        << (feedback ? quoteText(*feedback) + " error=" + flag(model.feedbackIsError()) : std::string("none")) << '\n';
}

void ShellLines::State::printPanel(std::ostream& out) {
    const sim::RecordingShellView& view = current->view;
    // The placement is recorded when the panel is shown, so its absence means not shown yet, as
    // opposed to hidden.
    if (!view.lastPanelPlacement) {
        out << "panel none\n";
        return;
    }
    const bool centred = view.lastPanelPlacement == app::PanelPlacement::centred;
    // The rows are built from the model as it is now, so they are current even for a hidden panel;
    // only the placement comes from the last time it was shown.
    out << "panel " << (view.panel ? "shown " : "hidden ") << (centred ? "preview " : "")
        << list(linesOf(app::statusPanelText(app::statusPanelContent(*current->model)))) << '\n';
}

void ShellLines::State::printSettings(std::ostream& out) {
    const sim::RecordingShellView& view = current->view;
    // The count tells a window that this process has not shown yet from one that was shown and is
    // now hidden.
    if (view.settingsShows == 0) {
        out << "settings none\n";
        return;
    }
    const std::vector<std::string> rows = linesOf(app::settingsViewText(app::settingsViewContent(*current->model)));
    out << "settings " << (view.settingsVisible ? "shown " : "hidden ") << list(rows) << '\n';
}

void ShellLines::State::printEditor(std::ostream& out) {
    const app::ExclusionEditor* editor = current->controller->exclusions();
    if (editor == nullptr) {
        out << "editor none\n";
        return;
    }
    // The text is printed for a hidden editor too, as long as the controller has one.
    out << "editor " << (editor->isVisible() ? "shown " : "hidden ") << quoteText(editor->text()) << '\n';
}

void ShellLines::State::printStatusIcon(std::ostream& out) {
    const auto& icon = current->view.icon;
    // The missing icon is tested first because drawing is read through it. Whether the application
    // counts as live is read off the drawing: a template prints as check-mark, any other as
    // orange-i.
    out << "status-item " << (!icon ? "none" : icon->drawing.isTemplate ? "check-mark" : "orange-i") << '\n';
}

}  // namespace tolva::cli
