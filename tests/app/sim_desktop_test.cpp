/*
 * Checks the simulated desktop on which the application tests stand, from plain text handling up
 * to typing into an application. A key press becomes an event that passes the taps in stream
 * order, each of which may change or drop it, and what is left reaches the front application's
 * text field. Notices and events posted from outside a callback wait in the main queue, so the
 * tests call settle() or advance() before they look at the outcome. Time comes from a simulated
 * clock and moves only when a test moves it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "sim/key_codes.h"
#include "sim/sim_desktop.h"
#include "sim/text_field.h"

// The simulated desktop itself: the text field, the event stream with its
// taps, the main queue, the workspace and the keyboard.
namespace tolva::sim {
namespace {

namespace Flag = sim::ModifierFlags;

// Each case types a text and presses backspace once; whatever a reader sees as one character must
// go as a whole, however many code points it has. The last case shows that backspace in an empty
// field does nothing.
TEST(TextField, BackspaceRemovesOneUserPerceivedCharacter) {
    struct Case {
        const char* typed;
        const char* afterOneBackspace;
    };
    const Case cases[] = {
        {"ab", "a"},
        {"ae\u0301", "a"},                                     // letter with a combining acute
        {"a\U0001F600", "a"},                                  // a surrogate pair in UTF-16
        {"a\U0001F1F9\U0001F1FC", "a"},                        // a flag: two regional indicators
        {"a\U0001F468\u200D\U0001F469\u200D\U0001F467", "a"},  // a ZWJ family
        {"a\r\n", "a"},
        {"你好", "你"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TextField field;
        field.insert(c.typed);
        field.deleteBackward();
        EXPECT_EQ(field.text(), c.afterOneBackspace);
    }
}

TEST(TextField, MarkTypedAfterALetterJoinsItAndTheCaretMoves) {
    TextField field;
    field.insert("ce");
    field.insert("\u0301");  // a separate key press
    // Lengths and caret positions count visible characters: c and é make 2, although three code
    // points were typed.
    EXPECT_EQ(field.length(), 2u);
    EXPECT_EQ(field.caret(), 2u);
    field.moveLeft();
    // The caret went from 2 to 1, between c and é, so X lands there and the accent stays with its
    // letter.
    field.insert("X");
    EXPECT_EQ(field.text(), "cXe\u0301");
    field.moveToStart();
    field.deleteBackward();  // nothing before the caret
    field.deleteForward();
    EXPECT_EQ(field.text(), "Xe\u0301");
    // A position past the end is clamped to the length, here 2 for X and é.
    field.moveTo(99);
    EXPECT_EQ(field.caret(), 2u);
}

TEST(PlatformText, ConversionsReplaceIllFormedInput) {
    // The literal is split because a hex escape takes in every hex digit that follows; written in
    // one piece, the b would become part of the escape.
    EXPECT_EQ(platform::utf16FromUtf8("a\xFF"
                                      "b"),
              u"a\uFFFDb");
    // A high surrogate with no partner has no UTF-8 form and turns into U+FFFD, just as the stray
    // byte does above.
    EXPECT_EQ(platform::utf8FromUtf16(std::u16string(u"x") + char16_t(0xD800)), "x\uFFFD");
    EXPECT_EQ(platform::utf8FromUtf16(u"\U0001F600"), "\U0001F600");
    EXPECT_EQ(platform::utf16FromUtf8("\U0001F600").size(), 2u);
}

TEST(PlatformText, ClustersCountsAndTrimming) {
    const std::u16string text = u"a\U0001F600e\u0301\r\n你";
    std::vector<std::u16string> clusters;
    // Copies each cluster into a string of its own, so that the list can be compared with the
    // expected one.
    for (auto cluster : platform::graphemeClusters(std::u16string_view(text))) clusters.emplace_back(cluster);
    EXPECT_EQ(clusters, (std::vector<std::u16string>{u"a", u"\U0001F600", u"e\u0301", u"\r\n", u"你"}));
    // The same five clusters as above: the letter, the emoji, e with its accent, the line break
    // pair and 你.
    EXPECT_EQ(platform::characterCount("a\U0001F600e\u0301\r\n你"), 5u);
    EXPECT_EQ(platform::characterCount("plain ascii"), 11u);
    // Trimming covers Unicode blanks such as the ideographic and the no-break space, but only at
    // the ends; the space inside stays.
    EXPECT_EQ(platform::trimWhitespace("\u3000 \tab c\u00A0\n"), "ab c");
    EXPECT_EQ(platform::trimWhitespace(" \u2003 "), "");
    EXPECT_TRUE(platform::isAlphanumeric(U'é'));
    // A combining mark counts on its own, so a letter written as base plus mark passes at both of
    // its code points.
    EXPECT_TRUE(platform::isAlphanumeric(U'\u0301'));
    EXPECT_TRUE(platform::isAlphanumeric(U'字'));
    EXPECT_FALSE(platform::isAlphanumeric(U'_'));
    EXPECT_FALSE(platform::isAlphanumeric(U'\U0001F600'));
}

// A tap that records what it sees and can drop or post.
struct Recorder {
    // A pointer, because the recorder is copied into the tap's callback and all copies have to
    // write to the one list in the test.
    std::vector<std::string>* trace;
    std::string name;
    TapDisposition operator()(sim::TapProxy&, EventType type, sim::Event& event) const {
        char16_t units[16];
        const std::size_t count = event.unicodeString(units);
        // An entry is name, numeric event type and text, so the key a seen by the tap called tail
        // reads tail:10:a. A mouse click carries no text and ends with the colon.
        trace->push_back(name + ":" + std::to_string(static_cast<std::uint32_t>(type)) + ":" +
                         platform::utf8FromUtf16(std::u16string_view(units, count)));
        return TapDisposition::pass;
    }
};

struct Stream : ::testing::Test {
    SimDesktop desktop;
    std::vector<std::string> trace;
    SimApplication* app = nullptr;

    void SetUp() override {
        app = &desktop.workspace().addApplication(std::string("com.example.app"), "App");
        desktop.workspace().activate(*app);
        desktop.settle();
    }

    // Creates a tap and puts it on the main loop, without which it would see nothing. The caller
    // owns the tap and removes it by destroying it; the loop source stays with the fixture until
    // the test is over.
    std::unique_ptr<sim::EventTap> tap(TapPlacement placement, sim::EventMask mask, sim::TapCallback callback) {
        auto made = desktop.eventTaps().createTap(sim::TapLocation::session, placement, mask, std::move(callback));
        loopSources.push_back(desktop.eventTaps().addToMainLoop(*made));
        return made;
    }
    std::vector<std::unique_ptr<sim::TapLoopSource>> loopSources;
};

constexpr sim::EventMask kKeyDown = sim::maskOf(EventType::keyDown);

TEST_F(Stream, TapsSeeEventsInStreamOrder) {
    auto tail = tap(TapPlacement::tail, kKeyDown, Recorder{&trace, "tail"});
    // A head tap goes in front of the head taps already there, so the one made last sees an event
    // first. The tail tap comes after them all.
    auto older = tap(TapPlacement::head, kKeyDown, Recorder{&trace, "older"});
    auto newer = tap(TapPlacement::head, kKeyDown, Recorder{&trace, "newer"});
    auto mouse = tap(TapPlacement::head, sim::maskOf(EventType::leftMouseDown), Recorder{&trace, "mouse"});
    desktop.typeText("a");
    EXPECT_EQ(trace, (std::vector<std::string>{"newer:10:a", "older:10:a", "tail:10:a"}));
    EXPECT_EQ(app->field().text(), "a");

    trace.clear();
    // A disabled tap stays in the list but is passed over, so newer is missing from the next
    // trace.
    newer->setEnabled(false);
    desktop.click();
    desktop.typeText("b");
    EXPECT_EQ(trace, (std::vector<std::string>{"mouse:1:", "older:10:b", "tail:10:b"}));

    // A tap that is not on the main loop sees nothing.
    trace.clear();
    // Made directly rather than through tap(), so that it is never added to the main loop.
    auto detached = desktop.eventTaps().createTap(sim::TapLocation::session, TapPlacement::head, kKeyDown,
                                                  Recorder{&trace, "detached"});
    desktop.typeText("c");
    EXPECT_EQ(trace, (std::vector<std::string>{"older:10:c", "tail:10:c"}));
}

TEST_F(Stream, DroppedEventsNeverArriveAndChangesDo) {
    auto head = tap(TapPlacement::head, kKeyDown, [](sim::TapProxy&, EventType, sim::Event& event) {
        // Key code 0 is the a key. Of the two letters typed, a is dropped here and b goes on with
        // its text changed to Z.
        if (event.keyCode() == 0) return TapDisposition::drop;
        event.setUnicodeString(u"Z");
        return TapDisposition::pass;
    });
    desktop.typeText("ab");
    EXPECT_EQ(app->field().text(), "Z");
}

// The stream order is first, poster, tail. The event p reaches poster, which posts 1 and 2 and
// drops p. The proxy post continues behind poster, so only tail sees 1, while the system post
// starts at the front and 2 passes all three taps.
TEST_F(Stream, ProxyPostsResumeAfterThePosterAndSystemPostsStartOver) {
    sim::EventTapService& service = desktop.eventTaps();
    auto last = tap(TapPlacement::tail, kKeyDown, Recorder{&trace, "tail"});
    auto poster = tap(TapPlacement::head, kKeyDown, [&](sim::TapProxy& proxy, EventType, sim::Event& event) {
        char16_t units[16];
        const std::size_t count = event.unicodeString(units);
        const std::string text = platform::utf8FromUtf16(std::u16string_view(units, count));
        trace.push_back("poster:" + text);
        // Only p sets off the posting. The 2 comes round to this tap again, and without the test
        // it would post for ever.
        if (text == "p") {
            auto made = service.createKeyboardEvent(0, true);
            made->setUnicodeString(u"1");
            service.postThroughProxy(proxy, *made);
            // The same event object is used again with new text. The first post still arrives as
            // 1, so it does not follow later changes to the object.
            made->setUnicodeString(u"2");
            service.postToSystem(*made);
            trace.push_back("poster:after-posting");
            return TapDisposition::drop;
        }
        return TapDisposition::pass;
    });
    auto first = tap(TapPlacement::head, kKeyDown, Recorder{&trace, "first"});
    desktop.typeText("p");
    // Both posted events come after poster:after-posting, which shows that posting only queues
    // them until the callback has returned.
    EXPECT_EQ(trace, (std::vector<std::string>{"first:10:p", "poster:p", "poster:after-posting", "tail:10:1",
                                               "first:10:2", "poster:2", "tail:10:2"}));
    EXPECT_EQ(app->field().text(), "12");
}

TEST_F(Stream, PostsFromOutsideACallbackArriveOnTheNextQueueTurn) {
    auto head = tap(TapPlacement::head, kKeyDown, Recorder{&trace, "head"});
    auto made = desktop.eventTaps().createKeyboardEvent(0, true);
    made->setUnicodeString(u"x");
    desktop.eventTaps().postToSystem(*made);
    // Nothing has arrived yet: with no callback running, a post waits for the next turn of the
    // queue.
    EXPECT_TRUE(trace.empty());
    desktop.settle();
    EXPECT_EQ(trace, (std::vector<std::string>{"head:10:x"}));
    EXPECT_EQ(app->field().text(), "x");
}

TEST_F(Stream, SystemDisablingSendsTheNoticeWhateverTheMask) {
    auto head = tap(TapPlacement::head, kKeyDown, Recorder{&trace, "head"});
    auto tail = tap(TapPlacement::tail, kKeyDown, Recorder{&trace, "tail"});
    desktop.eventTaps().disableBySystem(TapPlacement::head, EventType::tapDisabledByTimeout);
    // The notice is event type 0xFFFFFFFE, printed as 4294967294. It reaches the tap although its
    // mask asks for key presses only, and the tap at the other placement is left alone.
    EXPECT_EQ(trace, (std::vector<std::string>{"head:4294967294:"}));
    EXPECT_FALSE(head->isEnabled());
    EXPECT_TRUE(tail->isEnabled());
    head.reset();  // destroying a tap removes it
    EXPECT_EQ(desktop.eventTaps().taps().size(), 1u);
}

// Work runs in order of its due time, and work due at the same moment in the order it was queued.
// That is why b comes before c, and why a-now, queued while a runs, still runs at 10.25.
TEST(SimMainQueue, RunsWorkAtItsTimeInOrder) {
    SimClock clock(10.0);
    SimMainQueue queue(clock);
    std::vector<std::string> ran;
    queue.asyncAfter(0.5, [&] { ran.push_back("b@" + std::to_string(clock.systemUptime())); });
    queue.asyncAfter(0.25, [&] {
        ran.push_back("a@" + std::to_string(clock.systemUptime()));
        queue.async([&] { ran.push_back("a-now@" + std::to_string(clock.systemUptime())); });
    });
    queue.async([&] { ran.push_back("first"); });
    queue.asyncAfter(0.5, [&] { ran.push_back("c"); });
    queue.runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    queue.advance(1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "a@10.250000", "a-now@10.250000", "b@10.500000", "c"}));
    // The clock goes on to the full second, past the last work at 10.5. A negative step leaves it
    // where it is instead of turning it back.
    EXPECT_EQ(clock.systemUptime(), 11.0);
    queue.advance(-1.0);
    EXPECT_EQ(clock.systemUptime(), 11.0);
}

TEST(SimWorkspace, ActivationNoticesArriveOnTheMainQueue) {
    SimDesktop desktop;
    SimApplication& first = desktop.workspace().addApplication(std::string("com.example.first"), "First");
    // An application without a bundle identifier; its activation is reported with an empty
    // optional rather than left out.
    SimApplication& bare = desktop.workspace().addApplication(std::nullopt, "Bare");
    EXPECT_FALSE(desktop.workspace().frontmostApplication());
    std::vector<std::optional<std::string>> seen;
    auto observation = desktop.workspace().observeActivations(
        [&](const std::optional<sim::RunningApplication>& app) { seen.push_back(app->bundleIdentifier); });
    desktop.workspace().activate(first);
    // The front application changes at once, as the next line shows, but observers hear of it only
    // when the queue runs.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(desktop.workspace().frontmostApplication()->localizedName, "First");
    desktop.settle();
    desktop.workspace().activate(bare);
    desktop.settle();
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"com.example.first", std::nullopt}));
    // Destroying the observation ends it, so the activation that follows is not added to the list.
    observation.reset();
    desktop.workspace().activate(first);
    desktop.settle();
    EXPECT_EQ(seen.size(), 2u);
}

TEST(SimKeyboard, TypesOnTheUsLayout) {
    SimDesktop desktop;
    SimApplication& app = desktop.workspace().addApplication(std::string("com.example.app"), "App");
    desktop.workspace().activate(app);
    EXPECT_EQ(desktop.typeText("Hello, World! ~{x}"), std::nullopt);
    EXPECT_EQ(app.field().text(), "Hello, World! ~{x}");
    // The first key received is the h key, code 4, with shift held, which makes the capital H.
    EXPECT_EQ(app.received()[0].keyCode, 4);
    EXPECT_EQ(app.received()[0].flags, Flag::shift);
    // Returns the first character the layout cannot type, or nothing on success. The text is
    // checked as a whole beforehand, so not even the leading ok is typed.
    EXPECT_EQ(desktop.typeText("ok 你"), U'你');
    EXPECT_EQ(app.field().text(), "Hello, World! ~{x}");  // nothing typed

    desktop.setCapsLock(true);
    // Caps lock raises letters only: a becomes A, but 1 stays 1, where shift would have given an
    // exclamation mark.
    desktop.typeText("a1");
    EXPECT_EQ(app.field().text(), "Hello, World! ~{x}A1");
    EXPECT_EQ(app.received().back().flags, Flag::capsLock);
    desktop.press(KeyCode::returnKey, 0);
    desktop.press(KeyCode::z, Flag::command);  // a shortcut types nothing
    desktop.press(KeyCode::leftArrow, 0);
    // The given text replaces what the key would type. The left arrow has put the caret before the
    // line break, so é lands between 1 and the newline.
    desktop.press(KeyCode::a, 0, u"\u00E9");
    EXPECT_EQ(app.field().text(), "Hello, World! ~{x}A1\u00E9\n");
    EXPECT_EQ(app.returnsReceived(), 1u);
}

}  // namespace
}  // namespace tolva::sim
