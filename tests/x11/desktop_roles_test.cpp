// The X11 backend's roles together, on a private Xvfb with openbox and an xterm: what the key
// source reports, what it keeps from the application, what the text output types, the focus and
// the secure-input probe.
#include "x11/x11_desktop.h"

#include <deque>
#include <functional>
#include <vector>

#include "linux/poll_main_loop.h"
#include "linux/system_clocks.h"
#include "x11/display_readiness.h"

#include "private_display.h"

#include <X11/Xlib.h>

namespace tolva::x11 {
namespace {

using platform::KeyChord;
using platform::KeyEvent;
using platform::KeyId;
using platform::KeyVerdict;
using platform::Modifier;

// Records every report; the verdict for each press comes from `decide` (pass by default).
KeyEvent returnPress() {
    // Only the key is filled in, with no text and no modifiers. As the last part of a TextEdit it
    // is pressed after the replacement text, which is why the edits below are expected to end in a
    // newline.
    KeyEvent event;
    event.key = KeyId::returnKey;
    return event;
}

// Own and user presses land in the same list in the order they were reported, so a test can count
// either kind; userPresses() picks out the ones the text output did not cause.
class RecordingListener final : public platform::KeyListener {
public:
    KeyVerdict keyPressed(const KeyEvent& event) override {
        events.push_back(event);
        // An empty std::function converts to false, so a test that sets no `decide` lets every key
        // through.
        return decide ? decide(event) : KeyVerdict::pass;
    }
    void caretMayHaveMoved() override { ++caretMoves; }

    std::vector<KeyEvent> userPresses() const {
        std::vector<KeyEvent> presses;
        for (const auto& event : events)
            if (!event.own) presses.push_back(event);
        return presses;
    }
    std::vector<KeyEvent> events;
    int caretMoves = 0;
    std::function<KeyVerdict(const KeyEvent&)> decide;
};

class DesktopRolesTest : public PrivateDisplayTest {
protected:
    static void SetUpTestSuite() { startDesktop({}); }

    void SetUp() override {
        PrivateDisplayTest::SetUp();
        // A skip or a fatal failure in the base SetUp() returns from that function only, so it is
        // asked about here before session() is used.
        if (IsSkipped() || HasFatalFailure()) return;
        platform::Readiness readiness;
        desktop_ = X11Desktop::open(loop_, clock_, session()->display(), &readiness);
        ASSERT_NE(desktop_, nullptr) << describeReadiness(readiness);
        EXPECT_TRUE(readiness.issues.empty()) << describeReadiness(readiness);
        // The counter is shared by the whole suite because the tests run on one desktop: the first
        // client started is "xterm1", and no later one gets the same name.
        auto client = e2e::startClient(*session(), e2e::ClientKind::xterm, "xterm" + std::to_string(++clients_));
        ASSERT_TRUE(client.has_value());
        xterm_.emplace(std::move(*client));
        // Listening begins once xterm is up, so whatever happened on the display before that is
        // not among the recorded events.
        ASSERT_TRUE(desktop_->keys().start(listener_));
    }
    void TearDown() override {
        // listener_ is declared after desktop_ and would be destroyed before it. Resetting here
        // ends the desktop, whose key source was given a reference to the listener, while the
        // listener still exists.
        desktop_.reset();
        xterm_.reset();
    }

    // Turns the loop until the condition holds.
    bool turnUntil(const std::function<bool()>& done, double seconds = 20.0) {
        return e2e::pollUntil(
            [&] {
                // The desktop was opened on this loop and nothing else turns it, so a wait that
                // only slept would never see its condition come true.
                loop_.turn(0.005);
                return done();
            },
            seconds);
    }
    // Types through xdotool in the background while the loop turns.
    bool typeWhileTurning(const std::string& text, int delayMs = 40) {
        // xdotool runs as a separate process because a key that may be kept needs a verdict from
        // this loop while the typing goes on. The "--" ends the options, so a text that starts
        // with a dash is still typed.
        auto typist = session()->launch({"xdotool", "type", "--delay", std::to_string(delayMs), "--", text}, "typist");
        return turnUntil([&] { return !typist.running(); }, 60.0);
    }
    bool keyWhileTurning(const std::string& key) {
        auto typist = session()->launch({"xdotool", "key", "--", key}, "typist");
        // True means that xdotool has exited, not that its last key has been reported; callers
        // wait for the effect they need.
        return turnUntil([&] { return !typist.running(); }, 60.0);
    }

    linux_host::PollMainLoop loop_;
    linux_host::MonotonicUptimeClock clock_;
    std::unique_ptr<X11Desktop> desktop_;
    RecordingListener listener_;
    std::optional<e2e::Client> xterm_;
    static inline int clients_ = 0;
};

TEST_F(DesktopRolesTest, ReportsEachPressWithItsKeyModifiersAndText) {
    ASSERT_TRUE(typeWhileTurning("aB;"));
    ASSERT_TRUE(keyWhileTurning("ctrl+u"));
    ASSERT_TRUE(keyWhileTurning("Left"));
    // Waiting for at least five and then asserting exactly five also proves that Shift and Control
    // are not reported as presses of their own: a, B, ;, Ctrl+U and Left make five.
    ASSERT_TRUE(turnUntil([&] { return listener_.userPresses().size() >= 5; }));
    const auto presses = listener_.userPresses();
    ASSERT_EQ(presses.size(), 5u);
    EXPECT_EQ(presses[0].latin, 'a');
    EXPECT_EQ(presses[0].text, "a");
    EXPECT_TRUE(presses[0].modifiers.empty());
    // No chord has been given to keepOnly() in this test, so no press can be withheld.
    EXPECT_FALSE(presses[0].keepable);
    // `latin` is the key without Shift and `text` is what it types, hence 'b' beside "B". With
    // Control held, below, there is a `latin` but no text.
    EXPECT_EQ(presses[1].latin, 'b');
    EXPECT_EQ(presses[1].text, "B");
    EXPECT_TRUE(presses[1].modifiers.has(Modifier::shift));
    EXPECT_EQ(presses[2].latin, ';');
    EXPECT_EQ(presses[3].latin, 'u');
    EXPECT_TRUE(presses[3].modifiers.has(Modifier::control));
    EXPECT_EQ(presses[3].text, "");
    EXPECT_EQ(presses[4].key, KeyId::leftArrow);

    // The focused application is xterm's.
    const auto focused = desktop_->focus().focusedApplication();
    ASSERT_TRUE(focused.has_value());
    EXPECT_EQ(focused->identifier, "XTerm");
    EXPECT_EQ(focused->name, "xterm");
    EXPECT_EQ(focused->processId, xterm_->process.pid());
}

TEST_F(DesktopRolesTest, KeptKeysNeverReachTheApplicationAndPassedOnesDo) {
    const KeyChord chords[] = {{KeyId::space, 0, {}}, {KeyId::returnKey, 0, {}}};
    desktop_->keys().keepOnly(chords);
    EXPECT_TRUE(desktop_->keys().unclaimedChords().empty());
    int spaces = 0;
    listener_.decide = [&](const KeyEvent& event) {
        // The counter goes up for spaces alone: 1 passes, 2 is kept, 3 passes, so "a b c d"
        // arrives as "a bc d".
        if (event.key == KeyId::space) return ++spaces % 2 == 0 ? KeyVerdict::keep : KeyVerdict::pass;
        return KeyVerdict::pass;
    };
    ASSERT_TRUE(typeWhileTurning("a b c d"));  // the 2nd space is kept, the 1st and 3rd pass
    ASSERT_TRUE(keyWhileTurning("Return"));
    EXPECT_TRUE(turnUntil([&] { return xterm_->text() == "a bc d\n"; })) << xterm_->text();
    for (const auto& event : listener_.userPresses()) {
        if (event.key == KeyId::space || event.key == KeyId::returnKey) {
            EXPECT_TRUE(event.keepable);
        }
    }
}

TEST_F(DesktopRolesTest, TypesEditsInOrderAndReportsItsOwnKeysAsOwn) {
    bool done = false;
    platform::EditResult result;
    // Six keys go into xterm first; the edit's 6 then deletes exactly these before it types its
    // own text.
    ASSERT_TRUE(typeWhileTurning("su3cl3"));
    platform::TextEdit edit{6, "你好", returnPress()};
    desktop_->text().replaceBeforeCaret(edit, [&](const platform::EditResult& r) {
        result = r;
        done = true;
    });
    EXPECT_FALSE(done);  // never inside the call
    ASSERT_TRUE(turnUntil([&] { return done; }));
    EXPECT_EQ(result.outcome, platform::EditOutcome::applied);
    EXPECT_TRUE(turnUntil([&] { return xterm_->text() == "你好\n"; })) << xterm_->text();
    // The BackSpaces, both characters and the Return came back marked as ours.
    int own = 0;
    for (const auto& event : listener_.events) own += event.own ? 1 : 0;
    // 6 BackSpaces, 2 characters and 1 Return make 9. The six letters typed through xdotool are
    // counted apart, as the user's.
    EXPECT_EQ(own, 9);
    EXPECT_EQ(listener_.userPresses().size(), 6u);
}

TEST_F(DesktopRolesTest, HundredsOfDistinctCharactersArriveCompleteAndInOrder) {
    std::string text;
    // Each of these code points takes three bytes in UTF-8: 0x4E00 becomes E4 B8 80. All 100
    // differ, so no character can reuse the keycode mapping of an earlier one.
    for (char32_t c = 0x4E00; c < 0x4E00 + 100; ++c) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    // The toolkits answer pings between the stretches of a text with more distinct characters than
    // there are spare keycodes. (xterm takes no ping; it is given pauses instead, which a heavily
    // loaded machine can outrun: the end-to-end tests type long real conversions into it.)
    auto qt = e2e::startClient(*session(), e2e::ClientKind::qt, "qt" + std::to_string(++clients_));
    ASSERT_TRUE(qt.has_value());
    auto gtk = e2e::startClient(*session(), e2e::ClientKind::gtk, "gtk" + std::to_string(++clients_));
    ASSERT_TRUE(gtk.has_value());
    // Both windows are open at once, so each is activated and the focus tracker has to name it
    // before any text is sent; otherwise the text could land in the other window.
    for (const e2e::Client* client : {&*gtk, &*qt}) {
        ASSERT_TRUE(session()->activate(client->window));
        ASSERT_TRUE(turnUntil(
            [&] { return desktop_->focus().focusedApplication()->identifier == e2e::clientClass(client->kind); }));
        bool done = false;
        // Zero means that nothing before the caret is deleted. The callback writes to a local of
        // this round, so the round waits for it before going on.
        desktop_->text().replaceBeforeCaret({0, text, returnPress()}, [&](const auto&) { done = true; });
        ASSERT_TRUE(turnUntil([&] { return done; }, 60.0));
        EXPECT_TRUE(turnUntil([&] { return client->text() == text + "\n"; }, 30.0))
            << e2e::clientName(client->kind) << ": " << client->text();
    }
}

TEST_F(DesktopRolesTest, BringsAnApplicationsLastWindowBackToTheFront) {
    platform::FocusTracker& focus = desktop_->focus();
    std::optional<platform::FocusedApplication> xterm;
    ASSERT_TRUE(turnUntil([&] {
        // The value is stored while xterm is in front, since activate() needs it later, when
        // another application has the focus.
        xterm = focus.focusedApplication();
        return xterm && xterm->processId == xterm_->process.pid();
    }));
    auto qt = e2e::startClient(*session(), e2e::ClientKind::qt, "qt" + std::to_string(++clients_));
    ASSERT_TRUE(qt.has_value());
    std::optional<platform::FocusedApplication> qtApplication;
    ASSERT_TRUE(turnUntil([&] {
        qtApplication = focus.focusedApplication();
        return qtApplication && qtApplication->identifier == e2e::clientClass(e2e::ClientKind::qt);
    }));

    // Observing starts only after Qt has come to the front, so the first entry is the change that
    // activate() causes. The vector is declared before the subscription and therefore outlives the
    // observer that writes to it.
    std::vector<std::optional<platform::FocusedApplication>> heard;
    util::Subscription subscription = focus.observeFocus(
        [&](const std::optional<platform::FocusedApplication>& application) { heard.push_back(application); });
    ASSERT_TRUE(focus.activate(*xterm));
    ASSERT_TRUE(turnUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard.back(), xterm);
    // It has the keyboard too.
    ASSERT_TRUE(typeWhileTurning("ok"));
    ASSERT_TRUE(keyWhileTurning("Return"));
    EXPECT_TRUE(turnUntil([&] { return xterm_->text() == "ok\n"; })) << xterm_->text();

    // Another process of the same class was never seen; a window that is gone cannot come back.
    platform::FocusedApplication stranger = *xterm;
    // The identifier stays the same and only the process differs, so a match on the window class
    // alone would wrongly succeed.
    stranger.processId += 100000;
    EXPECT_FALSE(focus.activate(stranger));
    // The loop is not turned between stopping the client and activating it, so the refusal cannot
    // depend on an event delivered in between.
    qt->process.stop();
    EXPECT_FALSE(focus.activate(*qtApplication));
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(DesktopRolesTest, AChordAnotherClientHoldsIsReportedUnclaimed) {
    auto other = connect();
    const int space = XKeysymToKeycode(other->get(), 0x20);
    // X lets one client at a time hold a given key and modifier combination on a window, so the
    // desktop's later request for Ctrl+Space is refused while plain Space is still free.
    XGrabKey(other->get(), space, 4 /* Control */, other->root(), False, GrabModeAsync, GrabModeAsync);
    // Requests on two connections have no order between them; the sync makes sure the server has
    // this grab before keepOnly() asks for its own.
    XSync(other->get(), False);
    const KeyChord chords[] = {{KeyId::space, 0, {}}, {KeyId::space, 0, Modifier::control}};
    desktop_->keys().keepOnly(chords);
    const auto unclaimed = desktop_->keys().unclaimedChords();
    ASSERT_EQ(unclaimed.size(), 1u);
    EXPECT_EQ(unclaimed[0], (KeyChord{KeyId::space, 0, Modifier::control}));
}

TEST_F(DesktopRolesTest, SecureInputWhileAnotherClientHoldsTheKeyboard) {
    // The probe is negative before the other client acts, so the positive answer below comes from
    // its grab.
    EXPECT_FALSE(desktop_->secureInput().probeNow());
    auto locker = connect();
    const Window window = XCreateSimpleWindow(locker->get(), locker->root(), 0, 0, 20, 20, 0, 0, 0);
    XMapWindow(locker->get(), window);
    XSync(locker->get(), False);
    // A window manager may map the window some time after the sync, and the server refuses a
    // keyboard grab on a window that is not yet viewable, so the grab is retried.
    ASSERT_TRUE(e2e::pollUntil(
        [&] {
            return XGrabKeyboard(locker->get(), window, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                   GrabSuccess;
        },
        10.0));
    EXPECT_TRUE(desktop_->secureInput().probeNow());
    XUngrabKeyboard(locker->get(), CurrentTime);
    // The ungrab could otherwise still sit in this connection's buffer when the probe asks over
    // another one.
    XSync(locker->get(), False);
    EXPECT_FALSE(desktop_->secureInput().probeNow());
}

}  // namespace
}  // namespace tolva::x11
