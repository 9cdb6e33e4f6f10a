#include "x11/x11_desktop.h"

#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>

#include "linux/dbus_input_method_control.h"
#include "linux/handled_field_file.h"
#include "linux/private_files.h"
#include "x11/client_ping.h"
#include "x11/crash_cleanup.h"
#include "x11/display_readiness.h"
#include "x11/fcitx5_field_handoff.h"
#include "x11/keyboard_grab_probe.h"
#include "x11/keyboard_state.h"
#include "x11/own_key_ledger.h"
#include "x11/raw_input_events.h"
#include "x11/unicode_keycodes.h"
#include "x11/x11_display.h"
#include "x11/x11_error_trap.h"
#include "x11/x11_focus_tracker.h"
#include "x11/x11_key_source.h"
#include "x11/x11_text_output.h"
#include "x11/xkb_group_input_methods.h"
#include "x11/xtest_typer.h"

namespace tolva::x11 {
namespace {

// Monotonic, so setting the wall clock cannot shift the times the typer and the probe work with;
// only the difference between two readings means anything.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// How often events that a round trip left in Xlib's queue (the descriptor then stays quiet) are
// looked for, in case nothing else wakes the loop.
constexpr double kQueueCheckSeconds = 0.1;

}  // namespace

// Declared in the order they are built; destroyed the other way round, the connection last.
struct X11Desktop::Parts {
    Parts(platform::MainLoop& mainLoop, platform::UptimeClock& uptime) : loop(mainLoop), clock(uptime) {}
    platform::MainLoop& loop;
    platform::UptimeClock& clock;
    std::unique_ptr<X11Display> display;
    std::unique_ptr<X11Readiness> readiness;
    std::unique_ptr<KeyboardState> keyboard;
    std::unique_ptr<RawInputEvents> raw;
    OwnKeyLedger ledger;
    std::unique_ptr<UnicodeKeycodes> keycodes;
    std::unique_ptr<ClientPing> ping;
    std::unique_ptr<XTestTyper> typer;
    std::unique_ptr<X11KeySource> keys;
    // The key source handed out: the X11 one, standing down in fields the fcitx5 module watches.
    std::unique_ptr<Fcitx5FieldHandoff> handoff;
    std::unique_ptr<X11TextOutput> text;
    std::unique_ptr<X11FocusTracker> focus;
    std::unique_ptr<KeyboardGrabProbe> probe;
    std::unique_ptr<XkbGroupInputMethods> groups;
    std::unique_ptr<linux_host::DbusInputMethodControl> inputMethods;
    util::Subscription refreshOnFocus;
    std::unique_ptr<platform::FdWatch> watch;
    std::unique_ptr<platform::Timer> queueCheck;
    bool draining = false;
};

X11Desktop::X11Desktop(platform::MainLoop& loop, platform::UptimeClock& clock)
    : parts_(std::make_unique<Parts>(loop, clock)) {}

X11Desktop::~X11Desktop() {
    // Typing stops, grabs go, keycodes are unbound, then the connection closes.
    parts_->queueCheck.reset();
    parts_->watch.reset();
    // The handoff and the display can be null here when open() gave up early. The text output goes
    // before the typer and the typer before the keycodes, since each was given a reference to the
    // next.
    if (parts_->handoff) parts_->handoff->stop();
    parts_->text.reset();
    parts_->typer.reset();
    parts_->keycodes.reset();
    if (parts_->display) parts_->display->sync();
}

std::unique_ptr<X11Desktop> X11Desktop::open(platform::MainLoop& loop, platform::UptimeClock& clock,
                                             const std::string& display, platform::Readiness* readiness) {
    installQuietErrorHandler();
    std::unique_ptr<X11Desktop> desktop(new X11Desktop(loop, clock));
    Parts& p = *desktop->parts_;
    p.display = X11Display::open(display);
    const platform::Readiness found = checkReadiness(p.display ? p.display->get() : nullptr, display);
    if (readiness != nullptr) *readiness = found;
    if (!p.display || !found.canRun()) return nullptr;
    Display* d = p.display->get();
    p.readiness = std::make_unique<X11Readiness>(found);
    p.keyboard = KeyboardState::create(d);
    p.raw = RawInputEvents::select(d);
    if (!p.keyboard || !p.raw) return nullptr;

    UnicodeKeycodes::cleanUpAfterCrash(d);
    installCrashCleanup(p.display->name());
    p.keycodes = std::make_unique<UnicodeKeycodes>(d);
    p.typer =
        std::make_unique<XTestTyper>(d, *p.keycodes, p.ledger, p.keyboard->keycodeOf(XKB_KEY_BackSpace), steadySeconds);
    p.keys = std::make_unique<X11KeySource>(d, *p.keyboard, *p.raw, p.ledger);
    std::optional<linux_host::HandledFieldFile> handledField;
    if (auto path = linux_host::HandledFieldFile::defaultPath())
        handledField.emplace(*path, std::make_shared<linux_host::PosixPrivateFiles>());
    p.handoff = std::make_unique<Fcitx5FieldHandoff>(*p.keys, std::move(handledField));
    X11Desktop* self = desktop.get();
    p.text = std::make_unique<X11TextOutput>(loop, *p.typer, *p.keys, [self] { self->processEvents(); });
    p.typer->setHeldKeys([keys = p.keys.get()](const TypingJob& job) {
        if (job.finalIsUsers && job.finalKeycode) return keys->heldBlockingKeys(*job.finalKeycode, job.finalState);
        return keys->heldBlockingKeys(job.finalKeycode.has_value());
    });
    p.typer->setUsersKeyModifiers([keys = p.keys.get()](std::uint32_t keycode, unsigned state) {
        return keys->modifierKeycodesToRetype(keycode, state);
    });
    p.typer->setOwnKeyPassage(
        [keys = p.keys.get()](std::uint32_t keycode, bool through) { keys->letOwnKeyThrough(keycode, through); });
    p.keys->setPassLater(
        [text = p.text.get()](std::uint32_t keycode, unsigned state) { text->sendLater(keycode, state); });
    p.keys->setReachedWindow([text = p.text.get()](std::uint32_t keycode, unsigned state, bool typesCharacter) {
        text->reachedWindowFirst(keycode, state, typesCharacter);
    });
    p.keys->setReleaseObserver([self] {
        Parts& parts = *self->parts_;
        if (parts.text->isBusy()) parts.loop.post([self] { self->parts_->text->run(); });
    });
    p.focus = std::make_unique<X11FocusTracker>(d);
    p.ping = std::make_unique<ClientPing>(d);
    p.typer->setClientPing(p.ping.get(), [focus = p.focus.get()] { return focus->window(); });
    p.probe = std::make_unique<KeyboardGrabProbe>(d, steadySeconds);
    // Keys typed in a stream find the probe's answer fresh instead of waiting for its round trip.
    p.probe->refreshOn(loop);
    p.groups = std::make_unique<XkbGroupInputMethods>(d, *p.keyboard);
    p.inputMethods = std::make_unique<linux_host::DbusInputMethodControl>(p.display->name(), *p.groups, clock);
    // fcitx5 tells no change of its current method: read it again whenever the focus moves.
    p.refreshOnFocus = p.focus->observeFocus([self](const auto&) { self->parts_->inputMethods->refresh(); });
    p.display->sync();

    p.watch =
        loop.watch(p.display->fileDescriptor(), platform::fdReadable, [self](unsigned) { self->processEvents(); });
    p.queueCheck = loop.every(kQueueCheckSeconds, [self] {
        if (XEventsQueued(self->parts_->display->get(), QueuedAlready) > 0) self->processEvents();
    });
    desktop->processEvents();
    return desktop;
}

void X11Desktop::processEvents() {
    Parts& p = *parts_;
    if (p.draining) return;  // a listener's call led back here: the running loop takes the rest
    p.draining = true;
    Display* d = p.display->get();
    // XPending also flushes our output and, when the queue is empty, reads what has arrived, so
    // events that come in during handling are taken in the same pass and XNextEvent does not
    // block.
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (p.keys->handleEvent(event)) continue;
        if (p.ping->handleEvent(event)) {
            // Posted instead of called, because `draining` is still set here: if run() asked for
            // events through its callback, processEvents() would return at once without reading
            // any.
            p.loop.post([this] { parts_->text->run(); });
            continue;
        }
        p.focus->handleEvent(event);
    }
    p.draining = false;
}

platform::MonitorRoles X11Desktop::roles() {
    Parts& p = *parts_;
    return {p.loop, p.clock, *p.handoff, *p.text, *p.focus, *p.inputMethods, *p.probe, *p.readiness};
}

platform::KeySource& X11Desktop::keys() { return *parts_->handoff; }
platform::TextOutput& X11Desktop::text() { return *parts_->text; }
platform::FocusTracker& X11Desktop::focus() { return *parts_->focus; }
platform::InputMethodControl& X11Desktop::inputMethods() { return *parts_->inputMethods; }
platform::SecureInputProbe& X11Desktop::secureInput() { return *parts_->probe; }
platform::ReadinessCheck& X11Desktop::readiness() { return *parts_->readiness; }
std::string X11Desktop::displayName() const { return parts_->display->name(); }
int X11Desktop::fileDescriptor() const { return parts_->display->fileDescriptor(); }

std::string X11Desktop::inputMethodFramework() const {
    // A null name means that no D-Bus framework is reported, and the XKB groups stand in.
    const char* name = parts_->inputMethods->frameworkName();
    return name != nullptr ? name : "xkb";
}

}  // namespace tolva::x11
