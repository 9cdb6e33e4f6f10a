// The module's key source, text output and focus over fcitx5 input contexts of a test client that
// records what fcitx5 would send it.
#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fcitx5/field_text_output.h"
#include "fcitx5/focused_field.h"
#include "fcitx5/input_context_keys.h"
#include "fcitx5/key_translation.h"
#include "fcitx5/output_mechanism.h"
#include "fcitx5/password_field_probe.h"

namespace {

using tolva::fcitx5::FieldTextOutput;
using tolva::fcitx5::FocusedField;
using tolva::fcitx5::InputContextKeys;
using tolva::fcitx5::OutputMechanism;
using tolva::platform::KeyEvent;
using tolva::platform::KeyId;
using tolva::platform::KeyVerdict;
using tolva::platform::Modifier;
using tolva::platform::TextEdit;

// A client: records commits, deletions and forwarded keys in the order fcitx5 sends them.
class RecordingContext final : public fcitx::InputContext {
public:
    // created() and setCapabilityFlags() run here rather than in the base class, because fcitx5
    // may call back into the virtual methods, which need the finished object. The flags are set
    // before a test can focus the context.
    RecordingContext(fcitx::InputContextManager& manager, const std::string& program, const char* frontend,
                     fcitx::CapabilityFlags capabilities)
        : InputContext(manager, program), frontend_(frontend) {
        created();
        setCapabilityFlags(capabilities);
    }
    // fcitx5 requires the most derived destructor to call destroy(), while the overrides still
    // exist. It announces the end of the context, which the focus test relies on when it resets a
    // client.
    ~RecordingContext() override { destroy(); }

    const char* frontend() const override { return frontend_; }
    std::vector<std::string> received;

protected:
    void commitStringImpl(const std::string& text) override { received.push_back("commit " + text); }
    // The offset counts from the caret and is negative for text before it: removing the last three
    // characters is recorded as "delete -3 3".
    void deleteSurroundingTextImpl(int offset, unsigned int size) override {
        received.push_back("delete " + std::to_string(offset) + " " + std::to_string(size));
    }
    // Press and release arrive as separate calls, so one forwarded key leaves two entries.
    void forwardKeyImpl(const fcitx::ForwardKeyEvent& key) override {
        received.push_back(std::string(key.isRelease() ? "release " : "press ") + key.rawKey().toString());
    }
    void updatePreeditImpl() override {}

private:
    // Just the pointer is kept, so the string must outlive the context; the tests pass literals.
    const char* frontend_;
};

// Answers each key with a verdict and may edit the field meanwhile, as the monitor does.
class ScriptedListener final : public tolva::platform::KeyListener {
public:
    std::function<KeyVerdict(const KeyEvent&)> onKey = [](const KeyEvent&) { return KeyVerdict::pass; };
    std::vector<KeyEvent> keys;
    int caretMoves = 0;

    KeyVerdict keyPressed(const KeyEvent& event) override {
        // Recorded before onKey runs, so the list shows that the listener was asked, whatever the
        // verdict. An empty list therefore proves that a key never got here.
        keys.push_back(event);
        return onKey(event);
    }
    void caretMayHaveMoved() override { ++caretMoves; }
};

// Runs posted work when asked to.
class ManualLoop final : public tolva::platform::MainLoop {
public:
    std::vector<std::function<void()>> posted;
    void post(std::function<void()> work) override { posted.push_back(std::move(work)); }
    // No timer or descriptor watch is ever handed out. Work reaches a test through post() alone,
    // which keeps the order of events in the test's hands.
    std::unique_ptr<tolva::platform::Timer> after(double, std::function<void()>) override { return nullptr; }
    std::unique_ptr<tolva::platform::Timer> every(double, std::function<void()>) override { return nullptr; }
    std::unique_ptr<tolva::platform::FdWatch> watch(int, unsigned, std::function<void(unsigned)>) override {
        return nullptr;
    }
    void quit() override {}
    void runPosted() {
        // The list is taken over before anything runs, so work that posts more work neither
        // disturbs the loop nor runs in the same round; it waits for the next call.
        auto work = std::move(posted);
        posted.clear();
        for (auto& item : work) item();
    }
};

// A plain keyboard or another input method, as the test sets it.
class FixedInputMethods final : public tolva::platform::InputMethodControl {
public:
    // A test may change this at any moment. observeChanges() below drops its callback, so the new
    // value takes effect only where currentKind() is asked again.
    tolva::platform::InputMethodKind kind = tolva::platform::InputMethodKind::plainLayout;
    tolva::platform::InputMethodKind currentKind() const override { return kind; }
    std::string currentIdentifier() const override { return {}; }
    std::vector<tolva::platform::InputMethod> enabledMethods() const override { return {}; }
    bool select(std::string_view) override { return false; }
    void refresh() override {}
    tolva::util::Subscription observeChanges(std::function<void()>) override { return {}; }
};

const fcitx::CapabilityFlags kSurrounding{fcitx::CapabilityFlag::SurroundingText};
const fcitx::CapabilityFlags kNone{};

class FieldKeysTest : public ::testing::Test {
protected:
    // A key press as fcitx5 delivers it; true when the module filtered it (the client never gets it).
    bool press(RecordingContext& context, fcitx::Key key) {
        // The event is a press, not a release. handle() reports its decision through the event:
        // filtered means the module kept the key, otherwise the client would get it.
        fcitx::KeyEvent event(&context, key);
        keys.handle(event);
        return event.filtered();
    }
    bool press(RecordingContext& context, const char* key) { return press(context, fcitx::Key(key)); }

    std::unique_ptr<RecordingContext> client(const char* frontend, fcitx::CapabilityFlags capabilities,
                                             const std::string& program = "gtk_text") {
        auto context = std::make_unique<RecordingContext>(manager, program, frontend, capabilities);
        // Focus moves to the new client at once, so the client made last is the focused one. An
        // earlier client stays alive, without focus, as long as the test holds it.
        field.focusIn(*context);
        return context;
    }

    // The listener has to be attached before the first press, since its verdicts decide what
    // happens to a key.
    void SetUp() override { keys.start(listener); }

    // The order of these members matters: keys is built on field and inputMethods, and output on
    // field, keys and loop. They are destroyed in reverse, so no object outlives what it refers
    // to. The clients are locals of the tests and go before the manager.
    fcitx::InputContextManager manager;
    FocusedField field;
    ManualLoop loop;
    ScriptedListener listener;
    FixedInputMethods inputMethods;
    InputContextKeys keys{field, inputMethods};
    FieldTextOutput output{field, keys, loop};
};

TEST(OutputMechanismTest, ChosenFromWhatTheClientReports) {
    struct Case {
        fcitx::CapabilityFlags capabilities;
        const char* frontend;
        OutputMechanism expected;
    };
    // Surrounding text wins whatever the front end is. Without it, either the xim front end or the
    // Terminal capability is enough for delete characters, and a client with none of these gets no
    // mechanism.
    const Case cases[] = {
        {kSurrounding, "dbus", OutputMechanism::surroundingText},
        {kSurrounding, "xim", OutputMechanism::surroundingText},
        {kNone, "xim", OutputMechanism::deleteCharacters},
        {fcitx::CapabilityFlags{fcitx::CapabilityFlag::Terminal}, "dbus", OutputMechanism::deleteCharacters},
        {kNone, "dbus", OutputMechanism::none},
        {kNone, "wayland_v2", OutputMechanism::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tolva::fcitx5::outputMechanismFor(c.capabilities, c.frontend), c.expected) << c.frontend;
    }
}

// For such a client the module commits typed characters itself and filters the key, so "a" and
// "Shift+B" show up as commits. That keeps typed text and edits in one ordered stream. The edit's
// count of 3 comes from the script, not from what was typed, and gives a deletion of three
// characters before the caret followed by the commit.
TEST_F(FieldKeysTest, SurroundingTextClientGetsTypedTextFromTheModuleAndReplacementsByDeletion) {
    auto gtk = client("dbus", kSurrounding);
    listener.onKey = [&](const KeyEvent& key) {
        if (key.key != KeyId::space) return KeyVerdict::pass;
        output.replaceBeforeCaret({3, "中", std::nullopt}, nullptr);
        return KeyVerdict::keep;
    };
    EXPECT_TRUE(press(*gtk, "a"));
    EXPECT_TRUE(press(*gtk, "Shift+B"));
    EXPECT_TRUE(press(*gtk, "space"));
    EXPECT_FALSE(press(*gtk, "Control+a"));  // a shortcut: handed back to the client
    EXPECT_EQ(gtk->received, (std::vector<std::string>{"commit a", "commit B", "delete -3 3", "commit 中"}));
}

// Typed keys stay with the terminal, so "a" leaves no entry. The replacement carries one 0x7f for
// each character to delete, here two, followed by the new text, all in a single commit.
TEST_F(FieldKeysTest, TerminalKeysPassAndReplacementIsOneCommitOfDeletesAndText) {
    auto xterm = client("xim", kNone, "xterm");
    listener.onKey = [&](const KeyEvent& key) {
        if (key.key != KeyId::space) return KeyVerdict::pass;
        output.replaceBeforeCaret({2, "好", std::nullopt}, nullptr);
        return KeyVerdict::keep;
    };
    EXPECT_FALSE(press(*xterm, "a"));
    EXPECT_TRUE(press(*xterm, "space"));
    EXPECT_EQ(xterm->received, (std::vector<std::string>{"commit \x7f\x7f好"}));
}

TEST_F(FieldKeysTest, ClientWithNeitherMechanismIsNotWatchedNorEdited) {
    auto other = client("dbus", kNone, "odd_client");
    std::vector<std::string> notices;
    // The callback labels any key but space as return. If "a" caused a notice as well, it would
    // add a further "odd_client return" and the comparison below would fail.
    keys.setUnwatchedNotice([&](const KeyEvent& key, fcitx::InputContext& context) {
        notices.push_back(context.program() + (key.key == KeyId::space ? " space" : " return"));
    });
    // The listener would keep whatever it is asked about, so a key that passes shows it was not
    // asked.
    listener.onKey = [](const KeyEvent&) { return KeyVerdict::keep; };
    EXPECT_FALSE(press(*other, "a"));
    EXPECT_FALSE(press(*other, "space")) << "no key is kept from it";
    EXPECT_FALSE(press(*other, "Return"));
    EXPECT_TRUE(listener.keys.empty());
    EXPECT_EQ(notices, (std::vector<std::string>{"odd_client space", "odd_client return"}));

    // An edit asked for anyway fails with the reason, and the completion never runs inside the call.
    std::optional<tolva::platform::EditResult> result;
    // The failure is known at once but delivered through the loop. Until runPosted() runs it,
    // result stays empty and the output counts as busy, so a caller must be ready for the answer
    // to come later.
    output.replaceBeforeCaret({2, "好", std::nullopt}, [&](const auto& done) { result = done; });
    EXPECT_FALSE(result);
    EXPECT_TRUE(output.isBusy());
    loop.runPosted();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, tolva::platform::EditOutcome::failed);
    EXPECT_EQ(result->detail, tolva::fcitx5::kNoMechanismReason);
    EXPECT_FALSE(output.isBusy());
    EXPECT_TRUE(other->received.empty());
}

// The listener says keep, yet the key is not filtered, because the edit names that same key as its
// trigger. The client gets the edit first and then the original event, so no forwarded press is
// recorded. Without this rule Return would be lost or arrive ahead of the text.
TEST_F(FieldKeysTest, TriggerKeyKeptForAnEditReachesTheClientAfterIt) {
    auto gtk = client("dbus", kSurrounding);
    listener.onKey = [&](const KeyEvent& key) {
        output.replaceBeforeCaret({1, "好", key}, nullptr);
        return KeyVerdict::keep;
    };
    EXPECT_FALSE(press(*gtk, "Return")) << "the Return itself goes on to the client";
    EXPECT_EQ(gtk->received, (std::vector<std::string>{"delete -1 1", "commit 好"}));

    // Outside a key (the idle pause, a menu command) the key is forwarded after the edit.
    gtk->received.clear();
    KeyEvent returnKey;
    returnKey.key = KeyId::returnKey;
    // No key event is in progress here, so the module has to make up a press and a release itself.
    // A count of 0 sends no deletion, which is why the commit comes first.
    output.replaceBeforeCaret({0, "好", returnKey}, nullptr);
    EXPECT_EQ(gtk->received, (std::vector<std::string>{"commit 好", "press Return", "release Return"}));
}

TEST_F(FieldKeysTest, PasswordFieldIsNeverWatchedNorEdited) {
    // The field offers surrounding text as well, so it could be edited; the Password flag has to
    // win over that.
    auto password = client("dbus", kSurrounding | fcitx::CapabilityFlag::Password);
    tolva::fcitx5::PasswordFieldProbe probe(field);
    EXPECT_TRUE(probe.isSecure());
    EXPECT_FALSE(press(*password, "a"));
    EXPECT_FALSE(press(*password, "space"));
    EXPECT_TRUE(listener.keys.empty());
    output.replaceBeforeCaret({1, "好", std::nullopt}, nullptr);
    EXPECT_TRUE(password->received.empty());

    // The same probe now answers for the new field, so it must look at the focus on each call and
    // not remember its first answer.
    auto plain = client("dbus", kSurrounding);
    EXPECT_FALSE(probe.isSecure());
}

TEST_F(FieldKeysTest, WhileAnotherInputMethodIsActiveKeysGoToIt) {
    auto gtk = client("dbus", kSurrounding);
    // Set after the client got the focus, with no change announced, so the kind has to be looked
    // up when the key arrives.
    inputMethods.kind = tolva::platform::InputMethodKind::inputMethod;
    EXPECT_FALSE(press(*gtk, "a")) << "chewing must receive the key";
    EXPECT_EQ(listener.keys.size(), 1u) << "the monitor still hears it (to note the block)";
    EXPECT_TRUE(gtk->received.empty());
}

TEST_F(FieldKeysTest, FocusFollowsTheFieldAndResetsMoveTheCaret) {
    auto gtk = client("dbus", kSurrounding);
    std::vector<std::string> seen;
    // Subscribed after gtk_text got the focus, so that first focus is not in the list. The
    // returned subscription is held in a variable for the rest of the test.
    auto subscription = field.observeFocus(
        [&](const auto& application) { seen.push_back(application ? application->identifier : "-"); });
    auto qt = client("dbus", kSurrounding, "qt_text");
    ASSERT_TRUE(field.focusedApplication());
    EXPECT_EQ(field.focusedApplication()->identifier, "qt_text");
    // Two resets arrive but one caret move is counted: a reset of an unfocused client must not
    // disturb what is tracked for the focused one.
    keys.handleReset(*gtk);  // not the focused field
    keys.handleReset(*qt);
    EXPECT_EQ(listener.caretMoves, 1);
    field.focusOut(*gtk);  // not the focused field either
    field.focusOut(*qt);
    EXPECT_EQ(field.inputContext(), nullptr);
    // inputContext() turns null as soon as the focus leaves, but observers hear nothing of this
    // round trip.
    field.focusIn(*qt);  // out and back in (a global hotkey's grab): the caret did not move
    EXPECT_EQ(field.inputContext(), qt.get());
    field.focusOut(*qt);
    field.focusIn(*gtk);
    // Two entries from several focus calls: "qt_text" is not repeated after its round trip, and no
    // "-" appears between the clients, so losing focus alone is not reported during the call.
    EXPECT_EQ(seen, (std::vector<std::string>{"qt_text", "gtk_text"}));

    // Destroying the focused context must clear the field without a focusOut(); otherwise it would
    // keep a dangling pointer.
    gtk.reset();  // the client went away
    EXPECT_EQ(field.inputContext(), nullptr);
    EXPECT_FALSE(field.focusedApplication());
}

}  // namespace
