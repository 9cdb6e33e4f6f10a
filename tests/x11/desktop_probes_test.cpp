// The smaller probes of the X11 backend: readiness, the keyboard-grab probe, the active window and
// the keyboard state.
#include <optional>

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

class DesktopProbesTest : public PrivateDisplayTest {};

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

    auto locker = connect();
    Display* l = locker->get();
    const Window window = XCreateSimpleWindow(l, locker->root(), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(l, window);
    XSync(l, False);
    ASSERT_TRUE(e2e::pollUntil(
        [&] { return XGrabKeyboard(l, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess; },
        10.0));
    XSync(l, False);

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

    auto locker = connect();
    Display* l = locker->get();
    const Window window = XCreateSimpleWindow(l, locker->root(), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(l, window);
    XSync(l, False);
    ASSERT_TRUE(e2e::pollUntil(
        [&] { return XGrabKeyboard(l, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess; },
        10.0));
    XSync(l, False);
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
    const Window window = XCreateSimpleWindow(a, app->root(), 0, 0, 50, 50, 0, 0, 0);
    char instance[] = "xterm";
    char klass[] = "XTerm";
    XClassHint hint{instance, klass};
    XSetClassHint(a, window, &hint);
    const long pid = 4242;
    XChangeProperty(a, window, XInternAtom(a, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const Window titled = XCreateSimpleWindow(a, app->root(), 0, 0, 50, 50, 0, 0, 0);
    XStoreName(a, titled, "Only a title");
    XSync(a, False);

    ActiveWindow active(display_->get());
    EXPECT_FALSE(active.current().has_value());

    auto setActive = [&](Window value) {
        XChangeProperty(a, app->root(), XInternAtom(a, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(a, False);
    };
    auto changed = [&] {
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
    };

    setActive(window);
    EXPECT_TRUE(changed());
    const auto described = active.current();
    ASSERT_TRUE(described.has_value());
    EXPECT_EQ(described->identifier, "XTerm");
    EXPECT_EQ(described->name, "xterm");
    EXPECT_EQ(described->pid, 4242);
    EXPECT_TRUE(publishesActiveWindow(display_->get()));

    setActive(titled);
    EXPECT_TRUE(changed());
    EXPECT_EQ(active.current()->identifier, "");
    EXPECT_EQ(active.current()->name, "Only a title");

    setActive(0);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(active.current().has_value());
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
