// The smaller probes of the X11 backend: readiness, the keyboard-grab probe, the active window and
// the keyboard state.
#include <memory>
#include <optional>
#include <string>

#include "linux/poll_main_loop.h"
#include "x11/active_window.h"
#include "x11/display_readiness.h"
#include "x11/keyboard_grab_probe.h"
#include "x11/keyboard_state.h"

#include "private_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tolva::x11 {
namespace {

class DesktopProbesTest : public PrivateDisplayTest {
protected:
    // Another client with a mapped window that holds the whole keyboard, as a password prompt does;
    // nothing when the grab could not be had.
    std::unique_ptr<X11Display> grabKeyboardElsewhere() const {
        auto locker = connect();
        Display* l = locker->get();
        const Window window = XCreateSimpleWindow(l, locker->root(), 0, 0, 50, 50, 0, 0, 0);
        XMapWindow(l, window);
        XSync(l, False);
        const bool grabbed = e2e::pollUntil(
            [&] { return XGrabKeyboard(l, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess; },
            10.0);
        XSync(l, False);
        return grabbed ? std::move(locker) : nullptr;
    }

    // Sets _NET_ACTIVE_WINDOW as a window manager does.
    static void setActive(X11Display& client, Window value) {
        Display* d = client.get();
        XChangeProperty(d, client.root(), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(d, False);
    }

    // Feeds the events that arrive within a few seconds to `active`; whether one was a change.
    bool activeWindowChanged(ActiveWindow& active) const {
        bool seen = false;
        e2e::pollUntil(
            [&] {
                while (XPending(display_->get()) > 0) {
                    XEvent event;
                    XNextEvent(display_->get(), &event);
                    seen = active.handleEvent(event) || seen;
                }
                return seen;
            },
            5.0);
        return seen;
    }

    static Window classedWindow(X11Display& client, const char* instance, const char* klass) {
        Display* d = client.get();
        const Window window = XCreateSimpleWindow(d, client.root(), 0, 0, 50, 50, 0, 0, 0);
        std::string instanceText = instance, classText = klass;
        XClassHint hint{instanceText.data(), classText.data()};
        XSetClassHint(d, window, &hint);
        XSync(d, False);
        return window;
    }
};

bool has(const platform::Readiness& readiness, platform::ReadinessProblem problem, const std::string& detail = "") {
    for (const auto& issue : readiness.issues)
        if (issue.problem == problem && (detail.empty() || issue.detail == detail)) return true;
    return false;
}

TEST_F(DesktopProbesTest, ReadinessNamesEachMissingPiece) {
    using platform::ReadinessProblem;
    const auto here = checkReadiness(display_->get(), session()->display());
    EXPECT_TRUE(here.canRun()) << describeReadiness(here);
    EXPECT_TRUE(has(here, ReadinessProblem::other));  // this Xvfb runs no window manager
    EXPECT_NE(describeReadiness(here).find("tolva: warning: no window manager"), std::string::npos);
    // The status panel shows an issue of no known kind by its detail, in its own language.
    for (const auto& issue : here.issues) {
        if (issue.problem == ReadinessProblem::other) {
            EXPECT_NE(issue.detail.find("排除清單"), std::string::npos);
        }
    }

    const auto none = checkReadiness(nullptr, ":4711");
    ASSERT_EQ(none.issues.size(), 1u);
    EXPECT_EQ(none.issues[0].problem, ReadinessProblem::noDisplay);
    EXPECT_NE(describeReadiness(none).find("\":4711\""), std::string::npos) << describeReadiness(none);

    e2e::DesktopOptions options;
    options.windowManager = false;
    options.xvfbArguments = {"-extension", "XTEST"};
    auto bare = e2e::DesktopSession::start(options);
    ASSERT_NE(bare, nullptr);
    auto display = X11Display::open(bare->display());
    ASSERT_NE(display, nullptr);
    const auto readiness = checkReadiness(display->get(), bare->display());
    EXPECT_FALSE(readiness.canRun());
    EXPECT_TRUE(has(readiness, ReadinessProblem::missingExtension, "XTEST")) << describeReadiness(readiness);
    EXPECT_EQ(readiness.issues.front().detail, "XTEST");  // blocking first
    EXPECT_NE(describeReadiness(readiness).find("cannot type"), std::string::npos);
}

TEST_F(DesktopProbesTest, GrabProbeSeesAnotherClientsKeyboardGrabOnly) {
    double now = 0.0;
    KeyboardGrabProbe probe(display_->get(), [&] { return now; });
    EXPECT_FALSE(probe.probeNow());

    auto locker = grabKeyboardElsewhere();
    ASSERT_NE(locker, nullptr);
    Display* l = locker->get();

    EXPECT_FALSE(probe.keyboardGrabbedElsewhere());  // the cached answer, still fresh
    now = 0.2;
    EXPECT_TRUE(probe.keyboardGrabbedElsewhere());
    EXPECT_TRUE(probe.keyboardGrabbedElsewhere());  // a held keyboard is never answered from the cache
    XUngrabKeyboard(l, CurrentTime);
    XSync(l, False);
    // The keys typed right after a password prompt lets go are the user's again at once.
    EXPECT_FALSE(probe.keyboardGrabbedElsewhere());
    EXPECT_FALSE(probe.probeNow());
}

TEST_F(DesktopProbesTest, GrabProbeRefreshesItsAnswerOnTheLoopBetweenKeys) {
    double now = 0.0;
    linux_host::PollMainLoop loop;
    KeyboardGrabProbe probe(display_->get(), [&] { return now; });
    probe.refreshOn(loop);
    EXPECT_FALSE(probe.probeNow());
    now = 0.1;  // past half the cache time: answered from the cache, a probe is posted
    EXPECT_FALSE(probe.keyboardGrabbedElsewhere());

    auto locker = grabKeyboardElsewhere();
    ASSERT_NE(locker, nullptr);
    Display* l = locker->get();
    // The posted probe runs on the loop and sees the grab the cache would have hidden.
    loop.turn(0.0);
    EXPECT_TRUE(probe.keyboardGrabbedElsewhere());
    XUngrabKeyboard(l, CurrentTime);
    XSync(l, False);
    EXPECT_FALSE(probe.keyboardGrabbedElsewhere());
}

TEST_F(DesktopProbesTest, ActiveWindowDescribesTheApplicationTheWindowManagerNames) {
    auto app = connect();
    Display* a = app->get();
    const Window window = classedWindow(*app, "xterm", "XTerm");
    const long pid = 4242;
    XChangeProperty(a, window, XInternAtom(a, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const Window titled = XCreateSimpleWindow(a, app->root(), 0, 0, 50, 50, 0, 0, 0);
    XStoreName(a, titled, "Only a title");
    XSync(a, False);

    ActiveWindow active(display_->get());
    EXPECT_FALSE(active.current().has_value());

    setActive(*app, window);
    EXPECT_TRUE(activeWindowChanged(active));
    const auto described = active.current();
    ASSERT_TRUE(described.has_value());
    EXPECT_EQ(described->identifier, "XTerm");
    EXPECT_EQ(described->name, "xterm");
    EXPECT_EQ(described->pid, 4242);
    EXPECT_EQ(active.last(), described);
    EXPECT_TRUE(publishesActiveWindow(display_->get()));

    setActive(*app, titled);
    EXPECT_TRUE(activeWindowChanged(active));
    EXPECT_EQ(active.current()->identifier, "");
    EXPECT_EQ(active.current()->name, "Only a title");

    setActive(*app, 0);
    EXPECT_TRUE(activeWindowChanged(active));
    EXPECT_FALSE(active.current().has_value());
}

TEST_F(DesktopProbesTest, ActiveWindowTellsANewApplicationInTheNumberOfAWindowThatWentAway) {
    // The X server hands a closed client's window numbers to the next client, and a window manager
    // may leave the dead number in _NET_ACTIVE_WINDOW until the new window takes it.
    auto manager = connect();
    ActiveWindow active(display_->get());
    setActive(*manager, classedWindow(*manager, "panel", "Panel"));
    EXPECT_TRUE(activeWindowChanged(active));
    auto first = connect();
    const Window gone = classedWindow(*first, "gtk1", "TolvaGtkText");
    setActive(*manager, gone);
    first.reset();  // closed before the change is read
    EXPECT_TRUE(activeWindowChanged(active));
    EXPECT_FALSE(active.last().has_value()) << active.last()->identifier;

    auto second = connect();
    const Window next = classedWindow(*second, "xterm", "XTerm");
    EXPECT_EQ(next, gone) << "the server gave the new client other numbers";
    setActive(*manager, next);
    EXPECT_TRUE(activeWindowChanged(active));
    ASSERT_TRUE(active.last().has_value());
    EXPECT_EQ(active.last()->identifier, "XTerm");
}

TEST_F(DesktopProbesTest, KeyboardStateTranslatesAsTheLayoutDoes) {
    auto keyboard = KeyboardState::create(display_->get());
    ASSERT_NE(keyboard, nullptr);
    Display* d = display_->get();
    const std::uint32_t a = keyboard->keycodeOf(XK_a);
    const std::uint32_t shift = keyboard->keycodeOf(XK_Shift_L);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(a, XKeysymToKeycode(d, XK_a));
    EXPECT_EQ(keyboard->text(a), "a");
    EXPECT_TRUE(keyboard->isModifierKey(shift));
    EXPECT_FALSE(keyboard->isModifierKey(a));

    auto typist = connect();
    XTestFakeKeyEvent(typist->get(), shift, True, CurrentTime);
    XSync(typist->get(), False);
    auto drain = [&] {
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            keyboard->handleEvent(event);
        }
    };
    EXPECT_TRUE(e2e::pollUntil(
        [&] {
            drain();
            return keyboard->modifiers().shift;
        },
        5.0));
    EXPECT_EQ(keyboard->text(a), "A");
    EXPECT_EQ(keyboard->coreModifierMask() & 1u, 1u);
    XTestFakeKeyEvent(typist->get(), shift, False, CurrentTime);
    XSync(typist->get(), False);
    EXPECT_TRUE(e2e::pollUntil(
        [&] {
            drain();
            return !keyboard->modifiers().shift;
        },
        5.0));

    // A changed map is fetched again before the next lookup.
    const int loads = keyboard->keymapLoads();
    int first = 0, last = 0;
    XDisplayKeycodes(d, &first, &last);
    KeySym snowman = 0x1002603;
    XChangeKeyboardMapping(typist->get(), last, 1, &snowman, 1);
    XSync(typist->get(), False);
    EXPECT_TRUE(e2e::pollUntil(
        [&] {
            drain();
            return keyboard->text(static_cast<std::uint32_t>(last)) == "☃";
        },
        5.0));
    EXPECT_GT(keyboard->keymapLoads(), loads);
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(typist->get(), last, 1, &none, 1);
    XSync(typist->get(), False);
}

}  // namespace
}  // namespace tolva::x11
