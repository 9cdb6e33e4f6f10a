/*
 * Brings up a private desktop with fcitx5 running in it and launches client programs whose fields
 * the module works on. start() writes the profile and settings, launches fcitx5 and hands out a
 * session once the log and the session bus both show it ready. startField() then launches a client
 * in the matching environment, and focus() polls the module's handled-field file until it names
 * that client. These steps share the desktop, the fcitx5 process and one temporary folder, so
 * clients need a session that start() returned.
 */
#include "fcitx5_session.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tolva::fcitx5_e2e {
namespace {

// One group: the English keyboard first, chewing second.
constexpr const char* kProfile =
    "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=keyboard-us\n\n"
    "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
    "[Groups/0/Items/1]\nName=chewing\nLayout=\n\n"
    "[GroupOrder]\n0=Default\n";

// Add-ons a headless test does not need: the user interface and the other front ends.
constexpr const char* kDisabledAddons =
    "classicui,kimpanel,notificationitem,notifications,clipboard,emoji,quickphrase,spell,unicode,imselector,"
    "fcitx4frontend,ibusfrontend,wayland,waylandim";

// Searched after the build folder in FCITX_ADDON_DIRS, so that stock add-ons such as xim, which
// start() waits for, are found beside the module.
constexpr const char* kSystemAddonFolder = "/usr/lib/x86_64-linux-gnu/fcitx5";

// Creates missing parent folders first, because an ofstream does not make them and would fail to
// open. An existing file is replaced.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// "key=value" lines of the module's handled-field file.
std::map<std::string, std::string> handledField(const std::string& path) {
    std::map<std::string, std::string> lines;
    // A file that does not exist yet reads as empty text and gives an empty map, so a polling
    // caller just sees no field.
    std::istringstream in(e2e::readFile(path).value_or(""));
    for (std::string line; std::getline(in, line);) {
        // The first equals sign splits the line: "a=b=c" gives key a with value "b=c". Lines
        // without one are skipped, and a repeated key keeps its last value.
        const auto equals = line.find('=');
        if (equals != std::string::npos) lines[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return lines;
}

}  // namespace

std::unique_ptr<Fcitx5Session> Fcitx5Session::start(const std::string& settingsJson, std::string* whyNot) {
    const auto fail = [&](const std::string& why) -> std::unique_ptr<Fcitx5Session> {
        if (whyNot) *whyNot = why;
        return nullptr;
    };
    std::unique_ptr<Fcitx5Session> session(new Fcitx5Session);
    e2e::DesktopOptions options;
    options.sessionBus = true;
    // The desktop gets whyNot itself, so the failure below returns without going through fail().
    session->desktop_ = e2e::DesktopSession::start(options, whyNot);
    if (!session->desktop_) return nullptr;
    auto& desktop = *session->desktop_;
    const auto& env = desktop.environment();
    // Both files have to be in place before the launch below, because they are the configuration
    // fcitx5 and the module start with.
    writeFile(env.at("XDG_CONFIG_HOME") + "/fcitx5/profile", kProfile);
    writeFile(env.at("XDG_CONFIG_HOME") + "/tolva/settings.json", settingsJson);
    // Must be set before clientEnvironment() is called, which passes it on as TMPDIR. log() later
    // looks for the event log in the same folder.
    session->tmp_ = desktop.path("tmp");
    std::filesystem::create_directories(session->tmp_);
    ::chmod(session->tmp_.c_str(), 0700);

    auto fcitx5Environment = session->clientEnvironment();
    fcitx5Environment["FCITX_ADDON_DIRS"] = std::string(TOLVA_FCITX5_ADDON_FOLDER) + ":" + kSystemAddonFolder;
    session->fcitx5_ = desktop.launch({"fcitx5", std::string("--disable=") + kDisabledAddons, "--verbose=tolva=5"},
                                      "fcitx5", fcitx5Environment);
    const bool up = e2e::pollUntil(
        [&] {
            // The log is checked before the bus: while either add-on line is missing, the && chain
            // stops early and no dbus-send with its ten-second limit is started.
            const auto log = e2e::readFile(desktop.path("fcitx5.log")).value_or("");
            return log.find("Loaded addon tolva") != std::string::npos &&
                   log.find("Loaded addon xim") != std::string::npos && session->answersOnTheBus();
        },
        60.0);
    if (!up) {
        return fail("fcitx5 with the module did not start: " +
                    e2e::readFile(desktop.path("fcitx5.log")).value_or("(no log)"));
    }
    return session;
}

// Stops fcitx5 while its X display and bus still exist. The members are destroyed after this body,
// desktop_ last because it is declared first.
Fcitx5Session::~Fcitx5Session() { fcitx5_.stop(); }

std::map<std::string, std::string> Fcitx5Session::clientEnvironment() const {
    return {
        {"GTK_IM_MODULE", "fcitx"},
        {"QT_IM_MODULE", "fcitx"},
        {"XMODIFIERS", "@im=fcitx"},
        {"LANG", "C.UTF-8"},
        {"LC_ALL", "C.UTF-8"},
        {"TMPDIR", tmp_},
        {"XDG_DATA_DIRS", std::string(TOLVA_FCITX5_DATA_FOLDER) + ":/usr/share"},
        {"QT_QPA_PLATFORM", "xcb"},
    };
}

std::string Fcitx5Session::programOf(FieldKind kind) {
    switch (kind) {
        case FieldKind::gtkView: return "tolva_gtk_text";
        case FieldKind::qtView: return "tolva_qt_text";
        case FieldKind::xterm: return "xterm";
        case FieldKind::gtkPassword: return "tolva_gtk_line";
        case FieldKind::qtPassword: return "tolva_qt_line";
    }
    return {};
}

std::optional<e2e::Client> Fcitx5Session::startField(FieldKind kind, const std::string& name) {
    // Client kinds name just the toolkit, so a password field shares the kind of its toolkit's
    // text view. The output path comes from the name, so two clients need different names to keep
    // their files apart.
    e2e::Client client{e2e::ClientKind::gtk, desktop_->path(name + ".txt"), {}, 0};
    std::vector<std::string> argv;
    switch (kind) {
        case FieldKind::gtkView: argv = {TOLVA_E2E_GTK_CLIENT, client.outPath}; break;
        case FieldKind::qtView:
            client.kind = e2e::ClientKind::qt;
            argv = {TOLVA_E2E_QT_CLIENT, client.outPath};
            break;
        case FieldKind::xterm:
            client.kind = e2e::ClientKind::xterm;
            // With iutf8 the terminal's line editing erases a whole UTF-8 character instead of one
            // byte. The shell creates the output file when it sets up the redirection, before cat
            // has read anything, and exec lets cat take the shell's place.
            argv = {"xterm", "-fa", "Noto Sans Mono CJK TC",
                    "-fs",   "14",  "-e",
                    "sh",    "-c",  "stty iutf8; exec cat > '" + client.outPath + "'"};
            break;
        case FieldKind::gtkPassword: argv = {TOLVA_FCITX5_GTK_FIELD, client.outPath, "--password"}; break;
        case FieldKind::qtPassword:
            client.kind = e2e::ClientKind::qt;
            argv = {TOLVA_FCITX5_QT_FIELD, client.outPath, "--password"};
            break;
    }
    client.process = desktop_->launch(argv, name, clientEnvironment());
    client.window = desktop_->waitForWindowOf(client.process.pid());
    if (client.window == 0) return std::nullopt;
    // The module never watches a password field (a toolkit may not even hand it to fcitx5): there
    // the window's focus is all there is to wait for.
    const bool password = kind == FieldKind::gtkPassword || kind == FieldKind::qtPassword;
    if (password ? !desktop_->activate(client.window, 30.0) : !focus(client, kind)) return std::nullopt;
    // The output file's existence, even when it is empty, is the sign that the client is ready for
    // typing.
    if (!e2e::pollUntil([&] { return e2e::readFile(client.outPath).has_value(); }, 20.0)) return std::nullopt;
    return client;
}

bool Fcitx5Session::focus(const e2e::Client& client, FieldKind kind) {
    const std::string fieldFile = desktop_->environment().at("XDG_RUNTIME_DIR") + "/tolva-fcitx5-field";
    const std::string window = std::to_string(client.window);
    int attempts = 0;
    return e2e::pollUntil(
        [&] {
            // A missing key reads as an empty string through operator[], so an absent or
            // half-written file counts as not focused. The program name is compared too, or a
            // field of an earlier client could pass for this one.
            auto field = handledField(fieldFile);
            if (field["focused"] == "true" && field["program"] == programOf(kind)) return true;
            // A client that connected to fcitx5 after its window got the focus reports the focus
            // only at the next focus change: minimize and activate it again now and then.
            if (++attempts % 10 == 0) desktop_->run({"xdotool", "windowminimize", "--sync", window}, 5.0);
            desktop_->activate(client.window, 5.0);
            return false;
        },
        60.0);
}

bool Fcitx5Session::answersOnTheBus() const {
    return desktop_
        ->output({"dbus-send", "--session", "--print-reply", "--dest=org.fcitx.Fcitx5", "/controller",
                  "org.fcitx.Fcitx.Controller1.CurrentInputMethod"},
                 10.0)
        .has_value();
}

std::string Fcitx5Session::currentInputMethod() const {
    // The reply carries the name as string "chewing". The marker string and its opening quote take
    // 8 characters, so with the marker at 3 the name starts at 11, and a closing quote at 18 gives
    // a length of 18 - 3 - 8 = 7.
    const auto reply = desktop_->output({"dbus-send", "--session", "--print-reply", "--dest=org.fcitx.Fcitx5",
                                         "/controller", "org.fcitx.Fcitx.Controller1.CurrentInputMethod"},
                                        10.0);
    if (!reply) return {};
    const auto start = reply->find("string \"");
    if (start == std::string::npos) return {};
    const auto end = reply->find('"', start + 8);
    return reply->substr(start + 8, end - start - 8);
}

// An absent log and an empty one look the same to the caller.
std::string Fcitx5Session::log() const { return e2e::readFile(tmp_ + "/tolva-events.log").value_or(""); }

std::vector<std::string> Fcitx5Session::logLines() const {
    std::vector<std::string> lines;
    std::istringstream in(log());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace tolva::fcitx5_e2e
