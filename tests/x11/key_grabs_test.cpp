#include "x11/key_grabs.h"

#include <optional>

#include "x11/keyboard_state.h"
#include "x11/own_key_ledger.h"
#include "x11/raw_input_events.h"
#include "x11/whole_key_grabs.h"
#include "x11/x11_key_source.h"

// Xlib's macros (None, Bool, Status...) must come after GoogleTest.
#include "private_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tolva::x11 {
namespace {

// A mapped window with the keyboard focus, on its own connection, that records its key presses.
class FocusedWindow {
public:
    explicit FocusedWindow(std::unique_ptr<X11Display> display) : display_(std::move(display)) {
        Display* d = display_->get();
        window_ = XCreateSimpleWindow(d, display_->root(), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(d, window_, KeyPressMask | FocusChangeMask | ExposureMask);
        XMapWindow(d, window_);
        XSync(d, False);
        e2e::pollUntil(
            [&] {
                XWindowAttributes attributes{};
                XGetWindowAttributes(d, window_, &attributes);
                return attributes.map_state == IsViewable;
            },
            10.0);
        XSetInputFocus(d, window_, RevertToParent, CurrentTime);
        XSync(d, False);
    }
    // Keycodes of the presses received so far.
    std::vector<unsigned> pressesWithin(double seconds) {
        std::vector<unsigned> codes;
        e2e::pollUntil(
            [&] {
                while (XPending(display_->get()) > 0) {
                    XEvent event;
                    XNextEvent(display_->get(), &event);
                    if (event.type == KeyPress) codes.push_back(event.xkey.keycode);
                }
                return false;
            },
            seconds);
        return codes;
    }

private:
    std::unique_ptr<X11Display> display_;
    Window window_ = 0;
};

// The next grabbed press that reaches `display` (our grab's client), within the time-out.
std::optional<XKeyEvent> nextGrabbedPress(Display* display, double seconds) {
    std::optional<XKeyEvent> press;
    e2e::pollUntil(
        [&] {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == KeyPress) press = event.xkey;
            }
            return press.has_value();
        },
        seconds);
    return press;
}

class KeyGrabsTest : public PrivateDisplayTest {};

TEST_F(KeyGrabsTest, AFrozenPressIsDroppedOrReplayedToTheFocusedWindow) {
    FocusedWindow window(connect());
    auto typist = connect();
    Display* d = display_->get();
    const auto space = static_cast<std::uint32_t>(XKeysymToKeycode(d, XK_space));
    const auto letter = static_cast<std::uint32_t>(XKeysymToKeycode(d, XK_a));
    KeyGrabs grabs(d);
    ASSERT_TRUE(grabs.hold({{space, 0}}).empty());
    XSync(d, False);

    auto press = [&](std::uint32_t keycode) {
        XTestFakeKeyEvent(typist->get(), keycode, True, CurrentTime);
        XTestFakeKeyEvent(typist->get(), keycode, False, CurrentTime);
        XSync(typist->get(), False);
    };

    press(space);
    auto frozen = nextGrabbedPress(d, 10.0);
    ASSERT_TRUE(frozen.has_value());
    EXPECT_EQ(frozen->keycode, space);
    grabs.drop(frozen->time);
    press(letter);  // a key that is not grabbed goes straight to the window
    EXPECT_EQ(window.pressesWithin(1.0), std::vector<unsigned>{letter});

    press(space);
    frozen = nextGrabbedPress(d, 10.0);
    ASSERT_TRUE(frozen.has_value());
    grabs.replay(frozen->time);
    EXPECT_EQ(window.pressesWithin(1.0), std::vector<unsigned>{space});
}

// Keeps every press it is told of.
class KeepingListener final : public platform::KeyListener {
public:
    platform::KeyVerdict keyPressed(const platform::KeyEvent& event) override {
        if (!event.own) ++presses;
        keepable.push_back(event.keepable);
        return platform::KeyVerdict::keep;
    }
    void caretMayHaveMoved() override {}
    int presses = 0;
    std::vector<bool> keepable;
};

TEST_F(KeyGrabsTest, AKeptKeyTappedFasterThanItIsDecidedIsSeenReleased) {
    // A press and its release sent together: the server queues the release behind the frozen
    // press, hands it to the grabbing client once the press is dropped, and sends no raw release.
    // Typing waits for the keys the user holds, so the key source must still see it go up.
    Display* d = display_->get();
    FocusedWindow window(connect());
    auto typist = connect();
    auto keyboard = KeyboardState::create(d);
    auto raw = RawInputEvents::select(d);
    ASSERT_TRUE(keyboard && raw);
    OwnKeyLedger ledger;
    X11KeySource keys(d, *keyboard, *raw, ledger);
    const platform::KeyChord space[] = {{platform::KeyId::space, 0, {}}};
    keys.keepOnly(space);
    KeepingListener listener;
    ASSERT_TRUE(keys.start(listener));
    XSync(d, False);
    int releases = 0;
    keys.setReleaseObserver([&] { ++releases; });
    auto pump = [&] {
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            keys.handleEvent(event);
        }
    };

    const auto code = XKeysymToKeycode(d, XK_space);
    for (int round = 1; round <= 3; ++round) {
        XTestFakeKeyEvent(typist->get(), code, True, CurrentTime);
        XTestFakeKeyEvent(typist->get(), code, False, CurrentTime);
        XSync(typist->get(), False);
        ASSERT_TRUE(e2e::pollUntil(
            [&] {
                pump();
                return listener.presses == round && releases == round;
            },
            10.0))
            << "round " << round << ": " << listener.presses << " presses, " << releases << " releases";
        EXPECT_TRUE(keys.heldBlockingKeys(true).empty());
    }
    EXPECT_TRUE(window.pressesWithin(0.2).empty());  // every space was kept
}

TEST_F(KeyGrabsTest, TheKeySourceHoldsExactlyTheChordsItIsAskedToKeep) {
    // The monitor narrows what it may keep as its state changes (no Ctrl+Z grab without a
    // conversion to undo, nothing while paused): a chord dropped from keepOnly() is let go at once.
    Display* d = display_->get();
    FocusedWindow window(connect());
    auto typist = connect();
    auto keyboard = KeyboardState::create(d);
    auto raw = RawInputEvents::select(d);
    ASSERT_TRUE(keyboard && raw);
    OwnKeyLedger ledger;
    X11KeySource keys(d, *keyboard, *raw, ledger);
    KeepingListener listener;
    const platform::KeyChord both[] = {{platform::KeyId::space, 0, {}}, {platform::KeyId::returnKey, 0, {}}};
    keys.keepOnly(both);
    ASSERT_TRUE(keys.start(listener));
    const auto space = XKeysymToKeycode(d, XK_space);
    const auto enter = XKeysymToKeycode(d, XK_Return);
    auto tap = [&](unsigned keycode) {
        const std::size_t before = listener.keepable.size();
        XTestFakeKeyEvent(typist->get(), keycode, True, CurrentTime);
        XTestFakeKeyEvent(typist->get(), keycode, False, CurrentTime);
        XSync(typist->get(), False);
        EXPECT_TRUE(e2e::pollUntil(
            [&] {
                while (XPending(d) > 0) {
                    XEvent event;
                    XNextEvent(d, &event);
                    keys.handleEvent(event);
                }
                return listener.keepable.size() > before;
            },
            10.0));
        return listener.keepable.empty() ? false : static_cast<bool>(listener.keepable.back());
    };
    const unsigned spaceCode = space, enterCode = enter;
    EXPECT_TRUE(tap(spaceCode));
    EXPECT_TRUE(tap(enterCode));
    EXPECT_TRUE(window.pressesWithin(0.2).empty());

    const platform::KeyChord onlyReturn[] = {{platform::KeyId::returnKey, 0, {}}};
    keys.keepOnly(onlyReturn);
    EXPECT_FALSE(tap(spaceCode));  // reported, but it has reached the window already
    EXPECT_TRUE(tap(enterCode));
    EXPECT_EQ(window.pressesWithin(0.2), std::vector<unsigned>{spaceCode});

    keys.keepOnly({});
    EXPECT_FALSE(tap(enterCode));
    EXPECT_EQ(window.pressesWithin(0.2), std::vector<unsigned>{enterCode});

    // A press the server handled before the grab was asked for is not the grab's, even when the
    // grab is held by the time the press is read: it is reported (as passed), never waited for.
    const std::size_t before = listener.keepable.size();
    XTestFakeKeyEvent(typist->get(), spaceCode, True, CurrentTime);
    XTestFakeKeyEvent(typist->get(), spaceCode, False, CurrentTime);
    XSync(typist->get(), False);
    XSync(d, False);  // its raw event is in our queue, unread
    keys.keepOnly(onlyReturn);
    const platform::KeyChord withSpace[] = {{platform::KeyId::space, 0, {}}, {platform::KeyId::returnKey, 0, {}}};
    keys.keepOnly(withSpace);
    EXPECT_TRUE(e2e::pollUntil(
        [&] {
            while (XPending(d) > 0) {
                XEvent event;
                XNextEvent(d, &event);
                keys.handleEvent(event);
            }
            return listener.keepable.size() > before;
        },
        10.0));
    ASSERT_EQ(listener.keepable.size(), before + 1);
    EXPECT_FALSE(listener.keepable.back());
    EXPECT_EQ(window.pressesWithin(0.2), std::vector<unsigned>{spaceCode});
    keys.stop();
}

TEST_F(KeyGrabsTest, MatchesTheHeldCombinationsWhateverCapsLockAndNumLock) {
    Display* d = display_->get();
    const auto space = static_cast<std::uint32_t>(XKeysymToKeycode(d, XK_space));
    KeyGrabs grabs(d);
    ASSERT_TRUE(grabs.hold({{space, 0}, {space, CoreModifier::shift}}).empty());
    EXPECT_TRUE(grabs.matches(space, 0));
    EXPECT_TRUE(grabs.matches(space, CoreModifier::lock | CoreModifier::mod2));
    EXPECT_TRUE(grabs.matches(space, CoreModifier::shift | CoreModifier::lock));
    EXPECT_FALSE(grabs.matches(space, CoreModifier::control));
    EXPECT_FALSE(grabs.matches(space + 1, 0));

    ASSERT_TRUE(grabs.hold({{space, CoreModifier::shift}}).empty());
    EXPECT_FALSE(grabs.matches(space, 0));
    grabs.releaseAll();
    EXPECT_FALSE(grabs.matches(space, CoreModifier::shift));
}

TEST_F(KeyGrabsTest, ACombinationAnotherClientHoldsIsReportedAndTheOthersAreKept) {
    Display* d = display_->get();
    const auto space = static_cast<std::uint32_t>(XKeysymToKeycode(d, XK_space));
    auto other = connect();
    XGrabKey(other->get(), static_cast<int>(space), CoreModifier::mod1, other->root(), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other->get(), False);

    KeyGrabs grabs(d);
    const auto refused = grabs.hold({{space, 0}, {space, CoreModifier::mod1}});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].combo, (KeyCombo{space, CoreModifier::mod1}));
    EXPECT_NE(refused[0].description.find("0x8"), std::string::npos) << refused[0].description;
    EXPECT_TRUE(grabs.matches(space, 0));
    EXPECT_FALSE(grabs.matches(space, CoreModifier::mod1));

    // Once the other client lets go, asking again takes it.
    other.reset();
    EXPECT_TRUE(grabs.hold({{space, 0}, {space, CoreModifier::mod1}}).empty());
    EXPECT_TRUE(grabs.matches(space, CoreModifier::mod1));
}

TEST_F(KeyGrabsTest, AWholeKeyGrabHoldsTheKeyWithAnyModifierAndLetsOwnPressesThrough) {
    // The hold over the user's keys while an edit is typed: one grab a key, every modifier; a key
    // another client grabs with some modifier is refused; our own press on a held key passes.
    Display* d = display_->get();
    FocusedWindow window(connect());
    auto typist = connect();
    const auto a = static_cast<std::uint32_t>(XKeysymToKeycode(d, XK_a));
    const auto tab = static_cast<std::uint32_t>(XKeysymToKeycode(d, XK_Tab));
    const auto control = static_cast<unsigned>(XKeysymToKeycode(d, XK_Control_L));
    auto manager = connect();  // a window manager's Alt+Tab
    XGrabKey(manager->get(), static_cast<int>(tab), CoreModifier::mod1, manager->root(), False, GrabModeAsync,
             GrabModeAsync);
    XSync(manager->get(), False);

    WholeKeyGrabs grabs(d);
    EXPECT_EQ(grabs.take({a, tab}), std::vector<std::uint32_t>{tab});
    EXPECT_TRUE(grabs.holds(a));
    EXPECT_FALSE(grabs.holds(tab));
    EXPECT_TRUE(grabs.matchedAt(a, NextRequest(d)));
    EXPECT_FALSE(grabs.matchedAt(tab, NextRequest(d)));

    XTestFakeKeyEvent(typist->get(), control, True, CurrentTime);
    XTestFakeKeyEvent(typist->get(), a, True, CurrentTime);
    XTestFakeKeyEvent(typist->get(), a, False, CurrentTime);
    XTestFakeKeyEvent(typist->get(), control, False, CurrentTime);
    XSync(typist->get(), False);
    auto frozen = nextGrabbedPress(d, 10.0);
    ASSERT_TRUE(frozen.has_value());
    EXPECT_EQ(frozen->keycode, a);
    EXPECT_NE(frozen->state & ControlMask, 0u);
    XUngrabKeyboard(d, frozen->time);
    EXPECT_EQ(window.pressesWithin(0.5), std::vector<unsigned>{control});  // Control alone is not held

    const unsigned long before = NextRequest(d);
    grabs.suspend(a);
    const unsigned long during = NextRequest(d);
    XTestFakeKeyEvent(d, a, True, CurrentTime);
    XTestFakeKeyEvent(d, a, False, CurrentTime);
    grabs.resume(a);
    XSync(d, False);
    EXPECT_EQ(window.pressesWithin(1.0), std::vector<unsigned>{static_cast<unsigned>(a)});
    EXPECT_TRUE(grabs.matchedAt(a, before - 1));
    EXPECT_FALSE(grabs.matchedAt(a, during));
    EXPECT_TRUE(grabs.matchedAt(a, NextRequest(d)));

    grabs.releaseAll();
    EXPECT_FALSE(grabs.matchedAt(a, NextRequest(d)));
    XTestFakeKeyEvent(typist->get(), a, True, CurrentTime);
    XTestFakeKeyEvent(typist->get(), a, False, CurrentTime);
    XSync(typist->get(), False);
    EXPECT_EQ(window.pressesWithin(1.0), std::vector<unsigned>{static_cast<unsigned>(a)});
}

}  // namespace
}  // namespace tolva::x11
