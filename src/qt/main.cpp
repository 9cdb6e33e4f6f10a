// tolva-app: the keyboard monitor with its status icon and windows, on Qt's event loop.
#include <unistd.h>
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/diagnostics/diagnostic_log.h"
#include "app/shell/shell_controller.h"
#include "linux/json_preferences_store.h"
#include "linux/private_files.h"
#include "linux/runtime_instance_lock.h"
#include "linux/syslog_system_log.h"
#include "linux/system_clocks.h"
#include "linux/writer_thread.h"
#include "linux/xdg_autostart.h"
#include "platform/desktop_roles.h"
#include "qt/desktop_url_opener.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_shell_view.h"
#include "qt/termination_signals.h"
#include "qt/unavailable_desktop.h"
#include "x11/x11_desktop.h"

using namespace tolva;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The window class (WM_CLASS "tolva-app", "tolva") lets the monitor recognise this program's own windows.
    QApplication::setApplicationName(QStringLiteral("tolva"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tolva"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tolva"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tolva.svg")));
    // Closing a window never quits: the program lives in the tray, or comes back on a second start.
    QApplication::setQuitOnLastWindowClosed(false);

    // The event log and the status file go to $TMPDIR when it is an absolute path, else /tmp, as
    // the fcitx5 module's do; a refused file is said once on standard error.
    const char* temporary = std::getenv("TMPDIR");
    app::DiagnosticLog::configure({std::make_shared<linux_host::PosixPrivateFiles>(),
                                   temporary != nullptr && temporary[0] == '/'
                                       ? std::string(temporary)
                                       : std::string(app::DiagnosticLog::kDefaultFolder),
                                   {}});
    app::DiagnosticLog::tellRefusal(
        [](const std::string& message) { std::fprintf(stderr, "tolva-app: %s\n", message.c_str()); });

    qt::QtMainLoop loop;
    // The event log and the status file are written on a thread of their own: a grabbed key waits
    // for the main loop, never for the disk.
    linux_host::WriterThread writer;
    app::DiagnosticLog::DeferredWrites deferredWrites(
        [&writer](std::function<void()> job) { writer.post(std::move(job)); }, [&writer] { writer.drain(); });
    linux_host::MonotonicUptimeClock clock;
    linux_host::SystemWallClock wallClock;

    // The monitor works on the X display. Where it cannot (no display, Wayland without Xwayland, a
    // missing extension), the program still runs: not ready, with the reason in its onboarding window.
    platform::Readiness why;
    std::unique_ptr<x11::X11Desktop> x11Desktop = x11::X11Desktop::open(loop, clock, {}, &why);
    std::unique_ptr<qt::UnavailableDesktop> unavailable;
    if (!x11Desktop) unavailable = std::make_unique<qt::UnavailableDesktop>(loop, clock, why);
    const platform::MonitorRoles monitorRoles = x11Desktop ? x11Desktop->roles() : unavailable->roles();

    const auto settingsPath = linux_host::JsonPreferencesStore::defaultPath();
    if (!settingsPath) {
        std::fprintf(stderr, "tolva-app: no home folder for the settings file (set HOME)\n");
        return 1;
    }
    linux_host::JsonPreferencesStore preferences(*settingsPath);
    const char* display = std::getenv("DISPLAY");
    linux_host::RuntimeInstanceLock instance(
        loop, x11Desktop ? x11Desktop->displayName() : std::string(display ? display : ""));
    linux_host::XdgAutostart::Entry entry;
    entry.command = {linux_host::XdgAutostart::ownExecutable().value_or("tolva-app")};
    linux_host::XdgAutostart autostart(linux_host::XdgAutostart::defaultFolder().value_or(std::string()), entry);
    linux_host::SyslogSystemLog systemLog;
    qt::DesktopUrlOpener urls;
    const platform::ShellRoles roles{monitorRoles, autostart, instance, preferences, wallClock, systemLog, urls};

    qt::QtShellView view;
    std::vector<std::string> arguments(argv, argv + argc);
    auto controller = app::ShellController::make(roles, view, app::AppModel::make(loop), {arguments, getpid()});
    view.attach(*controller);
    qt::TerminationSignals termination(loop, [&controller] { controller->quit(); });
    // False: another instance runs and was asked to show its status panel.
    if (!controller->start()) return 0;
    const int status = QApplication::exec();
    controller->shutDown();
    deferredWrites.finish();
    return status;
}
