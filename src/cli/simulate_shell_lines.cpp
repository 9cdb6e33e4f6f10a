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
text. While an alert is up, only "alert ok" and prints reach the application.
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

std::optional<double> parseSeconds(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<bool> parseSwitch(std::string_view text) {
    if (text == "on") return true;
    if (text == "off") return false;
    return std::nullopt;
}

// The title of a statement: one quoted text, else the rest of the line.
std::optional<std::string> titleOf(std::string_view rest) {
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    if (rest.starts_with('"')) return unquoteText(rest);
    return std::string(rest);
}

// A control's title and, when the last word is on, off or a number, that value.
struct TitleAndValue {
    std::string title;
    std::optional<std::string> value;
};

std::optional<TitleAndValue> titleAndValue(const ScriptStatement& statement) {
    const auto& args = statement.args;
    if (args.empty()) return std::nullopt;
    const std::string& last = args.back();
    const bool hasValue = args.size() > 1 && !statement.quoted.back() && (parseSwitch(last) || parseSeconds(last));
    if (!hasValue) {
        auto title = titleOf(statement.rest);
        if (!title) return std::nullopt;
        return TitleAndValue{*title, std::nullopt};
    }
    if (args.size() == 2 && statement.quoted.front()) return TitleAndValue{args.front(), last};
    std::string_view rest = statement.rest;
    rest = rest.substr(0, rest.rfind(last));
    auto title = titleOf(rest);
    if (!title) return std::nullopt;
    return TitleAndValue{*title, last};
}

std::string list(const std::vector<std::string>& items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) text.append(i > 0 ? "," : "").append(quoteText(items[i]));
    return text + "]";
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

std::string number(double value) {
    char digits[64];
    auto written = std::to_chars(digits, digits + sizeof digits, value);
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
        Process(State& state, std::int32_t pid)
            : roles(state.desktop, state.preferences, state.autostart, state.lock, state.monitorRoles),
              model(AppModel::make(state.desktop.loop())),
              processId(pid) {}

        sim::SimShellRoles roles;
        sim::RecordingShellView view;
        std::shared_ptr<AppModel> model;
        std::shared_ptr<ShellController> controller;
        std::int32_t processId;
    };

    sim::SimDesktop& desktop;
    sim::MemoryPreferencesStore& preferences;
    platform::MonitorRoles monitorRoles;
    sim::SimAutostart autostart;
    sim::SimInstanceLock lock;
    sim::SimApplication* ownEntry;
    std::shared_ptr<const Engine> engine;
    bool engineFails = false;
    std::vector<std::unique_ptr<Process>> processes;
    Process* current = nullptr;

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

    void launch(const std::vector<std::string>& arguments) {
        std::vector<std::string> commandLine = {"tolva"};
        commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
        // The first launch is the desktop's own application; later ones are new processes of it.
        sim::SimApplication* entry = std::exchange(ownEntry, nullptr);
        if (entry == nullptr) entry = &desktop.workspace().addApplication("app.tolva.mac", "Tolva");
        processes.push_back(std::make_unique<Process>(*this, entry->processIdentifier()));
        Process& process = *processes.back();
        process.controller =
            ShellController::make(process.roles.roles(), process.view, process.model,
                                  {std::move(commandLine), process.processId}, [this] { return loadEngine(); });
        const bool started = process.controller->start();
        desktop.settle();
        // A second copy asked the running one to come forward and ends at once.
        if (!started) return;
        current = &process;
        endCurrentIfAsked();
    }

    // Carries out the end the application asked for (its main loop told to quit): its shut-down,
    // then the end of the process.
    void endCurrentIfAsked() {
        if (current == nullptr || !desktop.loop().quitRequested()) return;
        desktop.loop().clearQuit();
        current->controller->shutDown();
        current = nullptr;
        desktop.settle();
    }

    std::optional<std::string> print(const std::string& what, std::ostream& out);
    std::optional<std::string> useControl(const ScriptStatement& statement);
    std::optional<std::string> editor(const ScriptStatement& statement);
};

ShellLines::ShellLines(Desktop desktop) : state_(std::make_unique<State>(std::move(desktop))) {}

ShellLines::~ShellLines() = default;

bool ShellLines::running() const { return state_->current != nullptr; }

app::EventMonitor* ShellLines::monitor() { return state_->current ? state_->current->controller->monitor() : nullptr; }

std::string_view ShellLines::help() { return kHelp; }

ShellLines::Outcome ShellLines::run(const ScriptStatement& statement, std::ostream& out) {
    State& s = *state_;
    const std::string& word = statement.word;
    const auto& args = statement.args;
    auto failed = [](std::string message) { return Outcome{true, std::move(message)}; };
    const Outcome done{true, std::nullopt};

    // Statements about the desktop, valid whether the application runs or not.
    if (word == "launch") {
        if (s.alert()) return failed("an alert is waiting to be dismissed");
        s.launch(args);
        return done;
    }
    if (word == "engine") {
        if (args.size() != 1 || (args[0] != "fail" && args[0] != "ok")) return failed("engine takes fail or ok");
        s.engineFails = args[0] == "fail";
        return done;
    }
    if (word == "login-item") {
        if (args.size() == 1 && kLoginStatuses.contains(args[0])) {
            s.autostart.setEnabled(kLoginStatuses.at(args[0]));
        } else if (args.size() == 1 && args[0] == "works") {
            s.autostart.setFailure(std::nullopt);
        } else if (args.size() == 2 && args[0] == "fail") {
            s.autostart.setFailure(args[1]);
        } else {
            return failed("login-item takes a status, fail TEXT or works");
        }
        return done;
    }
    if (word == "alert") {
        if (args.size() != 1 || args[0] != "ok") return failed("alert takes ok");
        if (!s.alert() || !s.current->view.dismissAlert()) return failed("no alert is on screen");
        s.desktop.settle();
        s.endCurrentIfAsked();
        return done;
    }
    static const std::vector<std::string_view> kPrints = {
        "app",      "dock-menu", "model",       "badge",      "onboarding", "feedback", "panel",
        "settings", "editor",    "status-item", "exclusions", "alert",      "opened",   "login-item"};
    if (word == "print") {
        if (args.size() != 1 || std::find(kPrints.begin(), kPrints.end(), args[0]) == kPrints.end()) return {};
        if (auto failure = s.print(args[0], out)) return failed(*failure);
        return done;
    }

    static const std::vector<std::string_view> kCommands = {"quit",        "reopen",   "status-item", "dock",  "panel",
                                                            "panel-close", "settings", "onboarding",  "editor"};
    if (std::find(kCommands.begin(), kCommands.end(), word) == kCommands.end()) return {};
    if (s.current == nullptr) return failed("the application is not running");
    if (s.alert()) return failed("an alert is waiting to be dismissed");
    State::Process& process = *s.current;
    ShellController& controller = *process.controller;

    if (word == "quit") {
        controller.quit();
    } else if (word == "reopen") {
        process.roles.instance().askToComeForward();
    } else if (word == "status-item") {
        if (!controller.hasStatusIcon()) return failed("there is no status item");
        controller.statusIconActivated();
    } else if (word == "panel-close") {
        if (!process.view.panel) return failed("the status panel is not shown");
        controller.statusPanelClosed();
    } else if (word == "dock") {
        const auto title = titleOf(statement.rest);
        if (!title) return failed("dock: the quoted title is not well formed");
        const app::Menu menu = controller.statusMenu();
        const app::MenuItem* item = app::findMenuItem(menu, *title);
        if (item == nullptr) return failed("the Dock menu has no item " + quoteText(*title));
        if (!item->enabled) return failed("the Dock menu item " + quoteText(*title) + " is disabled");
        if (!item->submenu.empty()) return failed("the Dock menu item " + quoteText(*title) + " opens a submenu");
        controller.perform(*item);
    } else if (word == "panel" || word == "settings") {
        if (auto failure = s.useControl(statement)) return failed(*failure);
    } else if (word == "onboarding") {
        const auto& shown = process.view.onboarding;
        if (!shown) return failed("the onboarding panel is not shown");
        const auto title = titleOf(statement.rest);
        const app::OnboardingButton* pressed = nullptr;
        if (title && !title->empty() && shown->first.title == *title) pressed = &shown->first;
        if (title && !title->empty() && shown->second.title == *title) pressed = &shown->second;
        if (pressed == nullptr) return failed("the onboarding panel has no such button");
        controller.onboardingChosen(pressed->action);
    } else if (word == "editor") {
        if (auto failure = s.editor(statement)) return failed(*failure);
    }
    s.desktop.settle();
    s.endCurrentIfAsked();
    return done;
}

std::optional<std::string> ShellLines::State::useControl(const ScriptStatement& statement) {
    ShellController& controller = *current->controller;
    const AppModel& model = *current->model;
    const bool panel = statement.word == "panel";
    if (panel && !current->view.panel) return "the status panel is not shown";
    if (!panel && !current->view.settingsVisible) return "the settings window is not shown";
    const auto control = titleAndValue(statement);
    if (!control) return statement.word + " takes a control's title";

    auto command = [&controller](app::ShellCommand which, bool on, double seconds) {
        controller.perform(which, on, seconds);
    };
    auto useSwitch = [&](const app::SwitchRow& row) -> std::optional<std::string> {
        const auto on = control->value ? parseSwitch(*control->value) : std::nullopt;
        if (!on) return "the switch " + quoteText(row.title) + " takes on or off";
        command(row.onChange, *on, 0);
        return std::nullopt;
    };
    auto useButton = [&](const std::string& title, bool enabled,
                         app::ShellCommand action) -> std::optional<std::string> {
        if (control->value) return quoteText(title) + " takes no value";
        if (!enabled) return quoteText(title) + " is disabled";
        command(action, false, 0);
        return std::nullopt;
    };
    auto usePause = [&](const std::string& title, const std::vector<double>& offered) -> std::optional<std::string> {
        const auto seconds = control->value ? parseSeconds(*control->value) : std::nullopt;
        if (!seconds || std::find(offered.begin(), offered.end(), *seconds) == offered.end()) {
            return quoteText(title) + " offers 0.5, 0.7, 1, 1.5 and 2 seconds";
        }
        command(app::ShellCommand::applyPauseSeconds, false, *seconds);
        return std::nullopt;
    };

    if (panel) {
        for (const auto& row : app::statusPanelContent(model)) {
            if (const auto* toggle = std::get_if<app::SwitchRow>(&row); toggle && toggle->title == control->title) {
                return useSwitch(*toggle);
            }
            if (const auto* pause = std::get_if<app::PauseSecondsRow>(&row); pause && pause->title == control->title) {
                std::vector<double> offered;
                for (const auto& choice : pause->choices) offered.push_back(choice.seconds);
                return usePause(pause->title, offered);
            }
            if (const auto* button = std::get_if<app::MenuRow>(&row); button && button->title == control->title) {
                return useButton(button->title, button->enabled, button->action);
            }
        }
    } else {
        for (const auto& section : app::settingsViewContent(model).sections) {
            for (const auto& entry : section) {
                if (const auto* toggle = std::get_if<app::SwitchRow>(&entry);
                    toggle && toggle->title == control->title) {
                    return useSwitch(*toggle);
                }
                if (const auto* choice = std::get_if<app::PauseSecondsChoice>(&entry);
                    choice && choice->title == control->title) {
                    std::vector<double> offered;
                    for (const auto& option : choice->options) offered.push_back(option.seconds);
                    return usePause(choice->title, offered);
                }
                if (const auto* button = std::get_if<app::FormButton>(&entry);
                    button && button->title == control->title) {
                    return useButton(button->title, button->enabled, button->action);
                }
            }
        }
    }
    return "no control " + quoteText(control->title) + " is shown";
}

std::optional<std::string> ShellLines::State::editor(const ScriptStatement& statement) {
    app::ExclusionEditor* editor = current->view.editor;
    if (editor == nullptr || !editor->isVisible()) return "the exclusion editor is not shown";
    const auto& args = statement.args;
    if (args.size() == 1 && args[0] == "add-front") {
        editor->addFront();
    } else if (args.size() == 1 && args[0] == "save") {
        editor->save();
    } else if (args.size() == 1 && args[0] == "close") {
        current->controller->exclusionEditorClosed();
    } else if (args.size() == 2 && args[0] == "text" && statement.quoted[1]) {
        editor->setText(args[1]);
    } else {
        return "editor takes add-front, save, close or text with a quoted text";
    }
    return std::nullopt;
}

std::optional<std::string> ShellLines::State::print(const std::string& what, std::ostream& out) {
    // What the desktop keeps whether the application runs or not.
    if (what == "app") {
        out << (current ? "app running pid=" + std::to_string(current->processId) : std::string("app not-running"))
            << '\n';
        return std::nullopt;
    }
    if (what == "exclusions") {
        const auto identifiers = preferences.stringArray(app::SettingsStore::kExcludedBundleIDsKey);
        out << "exclusions " << (identifiers ? list(*identifiers) : std::string("none")) << '\n';
        return std::nullopt;
    }
    if (what == "alert") {
        const auto shown = alert();
        out << "alert "
            << (shown ? quoteText(shown->messageText) + " " + quoteText(shown->informativeText) : std::string("none"))
            << '\n';
        return std::nullopt;
    }
    if (what == "opened") {
        std::vector<std::string> opened;
        for (const auto& process : processes) {
            const auto& addresses = process->roles.urls().opened();
            opened.insert(opened.end(), addresses.begin(), addresses.end());
        }
        out << "opened " << list(opened) << " prompts=0\n";
        return std::nullopt;
    }
    if (what == "login-item") {
        out << "login-item " << (autostart.isEnabled() ? "enabled" : "not-registered")
            << " registers=" << autostart.enableCalls() << '\n';
        return std::nullopt;
    }

    if (current == nullptr) return "the application is not running";
    ShellController& controller = *current->controller;
    const sim::RecordingShellView& view = current->view;
    const AppModel& model = *current->model;
    if (what == "dock-menu") {
        out << "dock-menu " << list(linesOf(app::menuText(controller.statusMenu()))) << '\n';
    } else if (what == "model") {
        const auto& feedback = model.feedback();
        out << "model autoConvert=" << flag(model.autoConvert()) << " pauseOnIdle=" << flag(model.pauseOnIdle())
            << " pauseSeconds=" << number(model.pauseSeconds())
            << " switchToChineseIME=" << flag(model.switchToChineseIME())
            << " openAtLogin=" << flag(model.openAtLogin()) << " isTrusted=" << flag(model.isTrusted())
            << " isTapRunning=" << flag(model.isTapRunning()) << " isLive=" << flag(model.isLive())
            << " imeBlocked=" << flag(model.imeBlocked()) << " canUndo=" << flag(model.canUndo())
            << " feedback=" << (feedback ? quoteText(*feedback) : std::string("none"))
            << " feedbackIsError=" << flag(model.feedbackIsError()) << '\n';
    } else if (what == "badge") {
        const auto badge = view.icon ? view.icon->badge : std::nullopt;
        out << "badge " << (badge ? quoteText(*badge) : std::string("none")) << '\n';
    } else if (what == "onboarding") {
        if (!view.lastOnboarding) {
            out << "onboarding none\n";
        } else {
            const app::OnboardingContent& content = *view.lastOnboarding;
            std::vector<std::string> buttons;
            for (const auto* button : {&content.first, &content.second}) {
                if (!button->title.empty()) buttons.push_back(button->title);
            }
            out << "onboarding " << (view.onboarding ? "shown " : "hidden ") << quoteText(content.message) << ' '
                << list(buttons) << '\n';
        }
    } else if (what == "feedback") {
        const auto& feedback = model.feedback();
        out << "feedback "
            << (feedback ? quoteText(*feedback) + " error=" + flag(model.feedbackIsError()) : std::string("none"))
            << '\n';
    } else if (what == "panel") {
        if (!view.lastPanelPlacement) {
            out << "panel none\n";
        } else {
            const bool centred = view.lastPanelPlacement == app::PanelPlacement::centred;
            out << "panel " << (view.panel ? "shown " : "hidden ") << (centred ? "preview " : "")
                << list(linesOf(app::statusPanelText(app::statusPanelContent(model)))) << '\n';
        }
    } else if (what == "settings") {
        if (view.settingsShows == 0) {
            out << "settings none\n";
        } else {
            std::vector<std::string> rows = linesOf(app::settingsViewText(app::settingsViewContent(model)));
            out << "settings " << (view.settingsVisible ? "shown " : "hidden ") << list(rows) << '\n';
        }
    } else if (what == "editor") {
        const app::ExclusionEditor* editor = controller.exclusions();
        if (editor == nullptr) {
            out << "editor none\n";
        } else {
            out << "editor " << (editor->isVisible() ? "shown " : "hidden ") << quoteText(editor->text()) << '\n';
        }
    } else if (what == "status-item") {
        const auto& icon = view.icon;
        out << "status-item " << (!icon ? "none" : icon->drawing.isTemplate ? "check-mark" : "orange-i") << '\n';
    }
    return std::nullopt;
}

}  // namespace tolva::cli
