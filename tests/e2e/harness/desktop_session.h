#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/child_process.h"

namespace tolva::e2e {

// Waits until `done` answers true, checking every few milliseconds; false after `seconds`.
bool pollUntil(const std::function<bool()>& done, double seconds);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

struct DesktopOptions {
    bool windowManager = true;               // openbox, for _NET_ACTIVE_WINDOW
    bool sessionBus = false;                 // a private D-Bus session bus
    std::vector<std::string> xvfbArguments;  // extra ones, such as {"-extension", "XTEST"}
};

// A private desktop for one test program: an Xvfb on a free display (-noreset, so that keymap
// changes survive clients leaving), optionally openbox and a private session bus, and private HOME
// and XDG folders in a temporary folder. Everything started is stopped by its process id when the
// session goes. Programs started through it get the session's environment.
class DesktopSession {
public:
    // Nothing, and `whyNot` set, when Xvfb is not installed or does not start.
    static std::unique_ptr<DesktopSession> start(const DesktopOptions& options, std::string* whyNot = nullptr);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    const std::string& display() const { return display_; }
    // The temporary folder holding HOME, the XDG folders and the logs; removed at the end unless
    // TOLVA_E2E_KEEP is set.
    const std::string& folder() const { return folder_; }
    // DISPLAY, HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and, with a
    // bus, DBUS_SESSION_BUS_ADDRESS.
    const std::map<std::string, std::string>& environment() const { return environment_; }
    // A path in the session's folder.
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    // Starts a program in the session; its output goes to <folder>/<logName>.log.
    ChildProcess launch(const std::vector<std::string>& argv, const std::string& logName,
                        const std::map<std::string, std::string>& extraEnvironment = {}) const;
    // Runs a program to its end (time-out `seconds`); its exit code, or -1.
    int run(const std::vector<std::string>& argv, double seconds = 20.0) const;
    // Runs a program and returns what it printed (standard output), or nothing on failure.
    std::optional<std::string> output(const std::vector<std::string>& argv, double seconds = 20.0) const;

    // Windows.
    // The first top-level window of the process, once it is mapped (0 after the time-out).
    unsigned long waitForWindowOf(pid_t pid, double seconds = 30.0) const;
    // Gives the window the focus through the window manager and waits until it is the active one.
    bool activate(unsigned long window, double seconds = 30.0) const;
    unsigned long activeWindow() const;

    // Typing as a user would, through XTest (xdotool).
    bool type(const std::string& text, int delayMs = 40) const;
    // The same, in one go, with "\n" pressed as the Return key (`xdotool type` sends Linefeed).
    bool typeLines(const std::string& text, int delayMs = 40) const;
    // Presses key names ("Return", "ctrl+alt+c", "BackSpace") one after another.
    bool key(const std::vector<std::string>& keys, int delayMs = 40) const;
    bool click(int button = 1) const;
    bool screenshot(const std::string& pngPath) const;

private:
    DesktopSession() = default;
    std::string folder_;
    std::string display_;
    std::map<std::string, std::string> environment_;
    ChildProcess xvfb_;
    ChildProcess windowManager_;
    ChildProcess bus_;
};

// Text-capturing clients. Each writes what it holds to `outPath`: xterm runs `stty iutf8; cat >
// FILE` (lines arrive whole, after Return); the GTK3 and Qt6 clients rewrite the file with their
// whole text on every change.
enum class ClientKind { xterm, gtk, qt };
const char* clientName(ClientKind kind);
// The client's WM_CLASS class: "XTerm", "TolvaGtkText", "TolvaQtText".
const char* clientClass(ClientKind kind);

struct Client {
    ClientKind kind;
    std::string outPath;
    ChildProcess process;
    unsigned long window = 0;
    // What the client holds now ("" when it wrote nothing yet).
    std::string text() const;
    // Waits until the text equals `expected`.
    bool waitForText(const std::string& expected, double seconds = 20.0) const;
};

// Starts the client, waits for its window and activates it. Nothing when it does not come up.
std::optional<Client> startClient(const DesktopSession& session, ClientKind kind, const std::string& name);

}  // namespace tolva::e2e
