// tolva run: the keyboard monitor on the current X11 display, without any window, until SIGINT or
// SIGTERM.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/diagnostics/diagnostic_log.h"
#include "app/diagnostics/status_file.h"
#include "app/model/settings_store.h"
#include "app/monitor/converter.h"
#include "app/monitor/event_monitor.h"
#include "cli/command_registry.h"
#include "cli/engine_loading.h"
#include "linux/json_preferences_store.h"
#include "linux/poll_main_loop.h"
#include "linux/private_files.h"
#include "linux/runtime_instance_lock.h"
#include "linux/system_clocks.h"
#include "linux/writer_thread.h"
#include "linux/xdg_autostart.h"
#include "x11/display_readiness.h"
#include "x11/x11_desktop.h"

namespace tolva::cli {
namespace {

constexpr std::string_view kHelp = R"(usage: tolva run [--display NAME]

Runs the keyboard monitor on an X11 display (the one in $DISPLAY, or NAME)
without any window, until it receives SIGINT (Ctrl+C) or SIGTERM. While it
runs, in every X11 application: two spaces after a Zhuyin key run, Return or
Ctrl+Alt+C convert the run to Chinese; Ctrl+Alt+Z (or Ctrl+Z right after a
conversion) undoes the last conversion; English, options, code, addresses and
numbers are left alone.

It reads the settings file ($XDG_CONFIG_HOME/tolva/settings.json, see
`tolva settings --help`) on every key, appends one line per decision to the
event log tolva-events.log and keeps tolva-status.txt up to date, both in
$TMPDIR (when it is an absolute path) or else /tmp. On its first run it registers itself to start at login
(~/.config/autostart/tolva.desktop, running `tolva run`); delete that file to
stop that. The applications listed in tolva.excludedBundleIDs are identified by
the class part of their WM_CLASS (for example "XTerm"; see `xprop WM_CLASS`).

One instance runs per user and display; a second one says so and exits.
A display the monitor cannot work on (no display, the XTEST, XInput 2.2 or XKB
extension missing) is explained and the exit status is not 0.

Exit status: 0 after SIGINT or SIGTERM, 1 when the engine cannot be loaded,
2 for a usage error, 3 when the display is not ready, 4 when another instance
runs on the display.
)";

// SIGINT and SIGTERM, turned into a readable pipe for the main loop.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write are allowed; the real
// work is left to the main loop. When the pipe is full the byte is dropped, which does no harm
// because the pipe is readable already.
void onStopSignal(int) {
    const char byte = 's';
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

bool installStopSignals() {
    // The pipe has to exist before the handlers are installed, since they write to it. Being
    // non-blocking, it can never hang a handler.
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Writing to a pipe or socket whose reader has gone then fails with an error instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);
    return true;
}

// The folder of the event log and the status file: the session's temporary folder (TMPDIR), else /tmp.
std::string logFolder() {
    const char* folder = std::getenv("TMPDIR");
    // A relative or empty TMPDIR is passed over: "tmp" and "" both lead to the default folder.
    if (folder && folder[0] == '/') return folder;
    return std::string(app::DiagnosticLog::kDefaultFolder);
}

class StderrSystemLog final : public platform::SystemLog {
public:
    void log(std::string_view line) override { std::cerr << line << '\n'; }
};

// The one-time registration at login, as the program does on its first launch.
void bootstrapAutostart(app::SettingsStore& settings, platform::Autostart& autostart) {
    if (settings.defaults().boolValue(app::SettingsStore::kDidBootstrapLoginItemKey)) return;
    // Recorded before the attempt, so registration is tried once only. A failure is not repeated
    // at the next start, and an entry the user deletes later is not put back.
    settings.setBool(app::SettingsStore::kDidBootstrapLoginItemKey, true);
    if (autostart.isEnabled()) return;
    if (const auto change = autostart.enable(); !change.succeeded())
        std::cerr << "Tolva: login item register failed: " << *change.error << '\n';
}

// The checks run in a fixed order: arguments, display, single instance, engine, settings path. The
// first that fails decides the exit status. The locals are destroyed in reverse order, so the
// monitor goes before the roles, settings, desktop and loop that it was built on; keep that in
// mind when moving a declaration.
int run(CommandArgs args) {
    std::string display;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kHelp;
            return 0;
        }
        // As the last argument, "--display" has no name after it, fails this test and is reported
        // as unexpected. When it is given twice, the last name wins.
        if (args[i] == "--display" && i + 1 < args.size()) {
            display = args[++i];
            continue;
        }
        std::cerr << "tolva run: unexpected argument '" << args[i] << "'\n" << kHelp;
        return 2;
    }

    linux_host::PollMainLoop loop;
    linux_host::MonotonicUptimeClock clock;
    platform::Readiness readiness;
    std::unique_ptr<x11::X11Desktop> desktop = x11::X11Desktop::open(loop, clock, display, &readiness);
    // Printed before the null check, so the explanation comes ahead of exit status 3.
    std::cerr << x11::describeReadiness(readiness);
    if (!desktop) return 3;

    // Claimed under the name of the opened display, so the desktop has to come first. The engine
    // is loaded only afterwards, which lets a second instance leave without that work.
    linux_host::RuntimeInstanceLock instance(loop, desktop->displayName());
    switch (instance.claim()) {
        case platform::InstanceClaim::claimed: break;
        case platform::InstanceClaim::alreadyRunning:
            std::cerr << "tolva run: Tolva already runs on display " << desktop->displayName()
                      << " for this user; this one exits\n";
            return 4;
        case platform::InstanceClaim::failed:
            std::cerr << "tolva run: cannot make sure Tolva runs only once: " << instance.failure() << '\n';
            return 1;
    }

    std::shared_ptr<Engine> engine = load_engine("run");
    if (!engine) return 1;

    const std::optional<std::string> settingsPath = linux_host::JsonPreferencesStore::defaultPath();
    if (!settingsPath) {
        std::cerr << "tolva run: no home folder for the settings file\n";
        return 1;
    }
    linux_host::JsonPreferencesStore preferences(*settingsPath);
    app::SettingsStore settings(preferences);
    app::DiagnosticLog::configure({std::make_shared<linux_host::PosixPrivateFiles>(), logFolder(), {}});
    // Told once when the event log or the status file is refused (another user's file, a link).
    app::DiagnosticLog::tellRefusal([](const std::string& message) { std::cerr << "tolva: " << message << '\n'; });
    // The event log and the status file are written on a thread of their own: a grabbed key waits
    // for the main loop, never for the disk.
    linux_host::WriterThread writer;
    // Declared after the writer and so destroyed before it, because both callbacks hold a
    // reference to the writer.
    app::DiagnosticLog::DeferredWrites deferredWrites(
        [&writer](std::function<void()> job) { writer.post(std::move(job)); }, [&writer] { writer.drain(); });

    const auto autostartFolder = linux_host::XdgAutostart::defaultFolder();
    const auto executable = linux_host::XdgAutostart::ownExecutable();
    // When either path is unknown the bootstrap is skipped without setting its key, so a later run
    // can still register.
    if (autostartFolder && executable) {
        linux_host::XdgAutostart autostart(*autostartFolder, {"tolva", "Tolva", {*executable, "run"}, "tolva"});
        bootstrapAutostart(settings, autostart);
    }

    platform::MonitorRoles roles = desktop->roles();
    app::EventMonitor monitor(app::engineConverter(engine), settings, roles);

    // Permission is checked afresh for each status, and the third value is true only when the
    // monitor may run and its tap is up. With permission but no tap, the snapshot starts true,
    // false, false.
    auto writeStatus = [&](bool tapUp) {
        const bool trusted = roles.readiness.check().canRun();
        app::writeStatusFile(app::currentStatusSnapshot(
            trusted, tapUp, trusted && tapUp,
            app::MonitorStatus{monitor.keysSeen(), monitor.converts(), monitor.lastKeyNote()}));
    };
    // A failed start does not end the command. It is written to the status file, and the pulse
    // below goes on calling the monitor.
    writeStatus(monitor.ensureRunning());
    // Runs four times a second. The settings are reloaded first, so the monitor's pulse already
    // sees the new values, and the status comes last to show the state after it.
    auto pulse = loop.every(0.25, [&] {
        // Edits of the settings file by another process are seen from this pulse on.
        settings.reload();
        monitor.pulse();
        writeStatus(monitor.isRunning());
    });

    // Until this point the two signals have whatever effect the process started with, so Ctrl+C
    // during a slow start normally just ends it.
    if (!installStopSignals()) {
        std::cerr << "tolva run: cannot watch for SIGINT and SIGTERM: " << std::strerror(errno) << '\n';
        return 1;
    }
    // The byte is not read back, because the first one already ends the loop. The returned watch
    // is held in a local that lasts beyond loop.run().
    auto stopWatch = loop.watch(signalPipe[0], platform::fdReadable, [&](unsigned) { loop.quit(); });
    std::cerr << "tolva run: watching display " << desktop->displayName()
              << " (input methods: " << desktop->inputMethodFramework() << "); stop with Ctrl+C\n";

    loop.run();

    // The shutdown order matters. The timer goes first, so that no pulse can reach a monitor that
    // is being stopped. The deferred writes are finished before the last status is written, so
    // that an older queued one cannot land after it and show the tap as still up.
    pulse.reset();
    monitor.stop();
    deferredWrites.finish();
    writeStatus(false);
    std::cerr << "tolva run: stopped after " << monitor.keysSeen() << " keys and " << monitor.converts()
              << " conversions\n";
    // Reached only after the loop has quit; the failures above return their own status.
    return 0;
}

// Constructed during static initialization, which puts the command into the registry before main()
// looks it up.
const CommandRegistration kRegistration(Command{"run", "run the keyboard monitor on the X11 display", run});

}  // namespace
}  // namespace tolva::cli
