/*
 * Builds a private X desktop for a test and drives it with command-line tools. start() makes a
 * temporary folder, then brings up Xvfb, optionally a D-Bus daemon and openbox, waiting for each
 * to be ready before the next. The variables it gathers in environment_ are handed to whatever
 * launch() and run() start, which is how programs find this display and not the user's. Questions
 * and key strokes go through run() and output() with time limits, and pollUntil() repeats a check
 * until the desktop has caught up. startClient() uses these to open a text window whose content is
 * read back from a file.
 */
#include "harness/desktop_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tolva::e2e {
namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads one line from the descriptor within the time-out.
std::optional<std::string> readLine(int fd, double seconds) {
    // Bytes are taken one at a time, so whatever follows the line feed stays in the pipe.
    std::string line;
    const auto start = std::chrono::steady_clock::now();
    while (secondsSince(start) < seconds) {
        pollfd entry{fd, POLLIN, 0};
        // The short poll brings control back to the loop condition at least about ten times a
        // second, so a silent writer cannot hold the call beyond its time-out.
        if (poll(&entry, 1, 100) <= 0) continue;
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        // The end of the data before a line feed counts as failure, even if part of a line was
        // read.
        if (got <= 0) return std::nullopt;
        if (c == '\n') return line;
        line += c;
    }
    return std::nullopt;
}

// Empty if the client was not part of the build; startClient() tests for that before launching.
const char* gtkClientPath() {
#ifdef TOLVA_E2E_GTK_CLIENT
    return TOLVA_E2E_GTK_CLIENT;
#else
    return "";
#endif
}

const char* qtClientPath() {
#ifdef TOLVA_E2E_QT_CLIENT
    return TOLVA_E2E_QT_CLIENT;
#else
    return "";
#endif
}

}  // namespace

// The check comes before the clock, so it runs at least once, even with a time limit of zero.
bool pollUntil(const std::function<bool()>& done, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (true) {
        if (done()) return true;
        if (secondsSince(start) > seconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A file that cannot be opened gives nullopt and an empty file an empty string. startClient()
// relies on the difference to see that a client has started.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Once the session object exists, an early return destroys it, which stops what was already
// started and removes the folder.
std::unique_ptr<DesktopSession> DesktopSession::start(const DesktopOptions& options, std::string* whyNot) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<DesktopSession> {
        if (whyNot != nullptr) *whyNot = reason;
        return nullptr;
    };
    if (!programExists("Xvfb")) return fail("Xvfb is not installed");
    std::unique_ptr<DesktopSession> session(new DesktopSession());
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char pattern[] = "/tmp/tolva-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return fail("cannot make a temporary folder");
    session->folder_ = pattern;
    for (const char* sub : {"home", "config", "data", "cache", "runtime"}) {
        std::filesystem::create_directories(session->path(sub));
        // Only the owner may enter; programs that use XDG_RUNTIME_DIR expect this of it.
        chmod(session->path(sub).c_str(), 0700);
    }

    // Xvfb picks a free display itself and writes its number once it accepts connections.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return fail("pipe failed");
    std::vector<std::string> argv = {"Xvfb",     "-displayfd", std::to_string(pipeFds[1]),
                                     "-noreset", "-nolisten",  "tcp",
                                     "-screen",  "0",          "1280x800x24"};
    argv.insert(argv.end(), options.xvfbArguments.begin(), options.xvfbArguments.end());
    // The writing end has to be named in the kept descriptors, or the child would close it before
    // Xvfb could write its number there.
    session->xvfb_ = ChildProcess(argv, {}, session->path("xvfb.log"), {pipeFds[1]});
    // With the test's own copy closed, an Xvfb that dies early ends the pipe and readLine()
    // returns at once instead of waiting 30 seconds.
    close(pipeFds[1]);
    const auto number = readLine(pipeFds[0], 30.0);
    close(pipeFds[0]);
    if (!number || number->empty()) return fail("Xvfb did not start (see " + session->path("xvfb.log") + ")");
    session->display_ = ":" + *number;

    auto& env = session->environment_;
    env["DISPLAY"] = session->display_;
    env["HOME"] = session->path("home");
    env["XDG_CONFIG_HOME"] = session->path("config");
    env["XDG_DATA_HOME"] = session->path("data");
    env["XDG_CACHE_HOME"] = session->path("cache");
    env["XDG_RUNTIME_DIR"] = session->path("runtime");
    env["NO_AT_BRIDGE"] = "1";  // no accessibility bus: GTK would look for one
    // Set to empty rather than left out, because a name missing from this map would be inherited
    // from the user's own session.
    env["GTK_IM_MODULE"] = "";
    env["QT_IM_MODULE"] = "";
    env["XMODIFIERS"] = "";

    if (options.sessionBus) {
        const std::string config = session->path("bus.conf");
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\" "
                                 "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:dir="
                              << session->path("runtime")
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        int busPipe[2];
        if (pipe(busPipe) != 0) return fail("pipe failed");
        session->bus_ = ChildProcess(
            {"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=" + std::to_string(busPipe[1])}, {},
            session->path("dbus.log"), {busPipe[1]});
        // As with Xvfb, this copy must be closed for a daemon that fails to be noticed at once.
        close(busPipe[1]);
        const auto address = readLine(busPipe[0], 30.0);
        close(busPipe[0]);
        if (!address || address->empty()) return fail("dbus-daemon did not start");
        env["DBUS_SESSION_BUS_ADDRESS"] = *address;
    } else {
        // Without this the address of the user's own bus would be inherited. The path lies in the
        // private folder, where no bus was started.
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + session->path("runtime/no-bus");
    }

    if (options.windowManager) {
        if (!programExists("openbox")) return fail("openbox is not installed");
        // launch() passes environment_ on, so the display has to be in it by now.
        session->windowManager_ = session->launch({"openbox", "--sm-disable"}, "openbox");
        // openbox is up once it publishes its supporting window.
        const bool up = pollUntil(
            [&] {
                auto out = session->output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 5.0);
                return out && out->find("window id") != std::string::npos;
            },
            30.0);
        if (!up) return fail("openbox did not start");
    }
    return session;
}

DesktopSession::~DesktopSession() {
    // Programs that use the display are stopped before the server they are connected to. Stopping
    // a handle that never started a process does nothing.
    windowManager_.stop();
    bus_.stop();
    xvfb_.stop();
    if (!folder_.empty() && std::getenv("TOLVA_E2E_KEEP") == nullptr) {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

ChildProcess DesktopSession::launch(const std::vector<std::string>& argv, const std::string& logName,
                                    const std::map<std::string, std::string>& extraEnvironment) const {
    std::map<std::string, std::string> env = environment_;
    // Variables given for one launch win over those of the session, and only in this copy.
    for (const auto& [name, value] : extraEnvironment) env[name] = value;
    return ChildProcess(argv, env, path(logName + ".log"));
}

int DesktopSession::run(const std::vector<std::string>& argv, double seconds) const {
    ChildProcess child(argv, environment_, path("commands.log"));
    const int code = child.waitForExit(seconds);
    // The code is -1 after a time-out, when the process still has to be killed, or after a death
    // by signal, when stop() finds nothing left to signal.
    if (code == -1) child.stop(9, 0.5);
    return code;
}

std::optional<std::string> DesktopSession::output(const std::vector<std::string>& argv, double seconds) const {
    static int counter = 0;
    // The process id and the counter keep the names apart, both between calls and between test
    // processes.
    const std::string out = path("output-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    // The program becomes $0 and its arguments "$@", so the shell does not interpret their spaces
    // or quotes. exec replaces the shell with the program, so a kill after a time-out reaches the
    // program itself.
    std::vector<std::string> shell = {"sh", "-c", "exec \"$0\" \"$@\" > '" + out + "' 2>/dev/null"};
    shell.insert(shell.end(), argv.begin(), argv.end());
    const int code = run(shell, seconds);
    auto text = readFile(out);
    // The file is removed before the exit code is looked at, so that a failed command leaves none
    // behind.
    std::filesystem::remove(out);
    if (code != 0) return std::nullopt;
    return text;
}

unsigned long DesktopSession::waitForWindowOf(pid_t pid, double seconds) const {
    unsigned long window = 0;
    pollUntil(
        [&] {
            auto out = output({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, 5.0);
            if (!out || out->empty()) return false;
            // stoul stops at the first character that is not a digit, so if several windows are
            // listed, one to a line, the first is taken. Zero is returned if none appears in time.
            window = std::stoul(*out);
            return window != 0;
        },
        seconds);
    return window;
}

unsigned long DesktopSession::activeWindow() const {
    auto out = output({"xdotool", "getactivewindow"}, 5.0);
    if (!out || out->empty()) return 0;
    return std::stoul(*out);
}

bool DesktopSession::activate(unsigned long window, double seconds) const {
    return pollUntil(
        [&] {
            // The exit code is ignored: the questions below decide, and pollUntil() asks for the
            // activation again until they are answered well.
            run({"xdotool", "windowactivate", "--sync", std::to_string(window)}, 5.0);
            if (activeWindow() != window) return false;
            // The keyboard focus follows the window manager's activation a moment later.
            auto focus = output({"xdotool", "getwindowfocus", "-f"}, 5.0);
            // Any focused window will do here; its number is not compared with the one activated.
            return focus && !focus->empty() && std::stoul(*focus) != 0;
        },
        seconds);
}

bool DesktopSession::type(const std::string& text, int delayMs) const {
    // The "--" keeps a text that starts with a dash from being read as an option.
    return run({"xdotool", "type", "--delay", std::to_string(delayMs), "--", text}, 120.0) == 0;
}

// Turns characters into the key names that `xdotool key` takes: "a b\n" becomes a, space, b,
// Return. Characters not listed are passed as their own name, which suits letters and digits. The
// loop goes byte by byte, so the text has to be ASCII.
bool DesktopSession::typeLines(const std::string& text, int delayMs) const {
    std::vector<std::string> keys;
    for (const char c : text) {
        switch (c) {
            case '\n': keys.push_back("Return"); break;
            case ' ': keys.push_back("space"); break;
            case ';': keys.push_back("semicolon"); break;
            case '/': keys.push_back("slash"); break;
            case ',': keys.push_back("comma"); break;
            case '.': keys.push_back("period"); break;
            case '-': keys.push_back("minus"); break;
            default: keys.push_back(std::string(1, c)); break;
        }
    }
    return key(keys, delayMs);
}

bool DesktopSession::key(const std::vector<std::string>& keys, int delayMs) const {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", std::to_string(delayMs)};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return run(argv, 60.0) == 0;
}

bool DesktopSession::click(int button) const { return run({"xdotool", "click", std::to_string(button)}) == 0; }

bool DesktopSession::screenshot(const std::string& pngPath) const {
    return run({"import", "-window", "root", pngPath}, 30.0) == 0;
}

const char* clientName(ClientKind kind) {
    switch (kind) {
        case ClientKind::xterm: return "xterm";
        case ClientKind::gtk: return "gtk";
        case ClientKind::qt: return "qt";
    }
    return "?";
}

const char* clientClass(ClientKind kind) {
    switch (kind) {
        case ClientKind::xterm: return "XTerm";
        case ClientKind::gtk: return "TolvaGtkText";
        case ClientKind::qt: return "TolvaQtText";
    }
    return "?";
}

// A missing file reads as empty text, so waiting for "" also succeeds before the client has
// written anything.
std::string Client::text() const { return readFile(outPath).value_or(""); }

bool Client::waitForText(const std::string& expected, double seconds) const {
    return pollUntil([&] { return text() == expected; }, seconds);
}

std::optional<Client> startClient(const DesktopSession& session, ClientKind kind, const std::string& name) {
    Client client{kind, session.path(name + ".txt"), {}, 0};
    switch (kind) {
        case ClientKind::xterm:
            // The terminal hands cat a line only after Return, so typed text reaches the file line
            // by line. With iutf8 a BackSpace erases a whole character of the line being edited
            // and not just one byte of it.
            client.process = session.launch({"xterm", "-fa", "Noto Sans Mono CJK TC", "-fs", "14", "-e", "sh", "-c",
                                             "stty iutf8; exec cat > '" + client.outPath + "'"},
                                            name);
            break;
        case ClientKind::gtk:
            if (*gtkClientPath() == '\0') return std::nullopt;
            client.process = session.launch({gtkClientPath(), client.outPath}, name);
            break;
        case ClientKind::qt:
            if (*qtClientPath() == '\0') return std::nullopt;
            // Makes Qt use X11, where the session's display is, whatever platform the surrounding
            // desktop would suggest.
            client.process = session.launch({qtClientPath(), client.outPath}, name, {{"QT_QPA_PLATFORM", "xcb"}});
            break;
    }
    client.window = session.waitForWindowOf(client.process.pid());
    // From here on a nullopt also ends the client, because its process handle is destroyed on
    // return.
    if (client.window == 0 || !session.activate(client.window)) return std::nullopt;
    // Every client creates its file once it runs (cat at once, the toolkits on start-up).
    if (!pollUntil([&] { return readFile(client.outPath).has_value(); }, 20.0)) return std::nullopt;
    return client;
}

}  // namespace tolva::e2e
