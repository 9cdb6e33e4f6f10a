// `tolva run` on a private X11 desktop (Xvfb, openbox), typed into real xterm, GTK3 and Qt6 windows
// through XTest as a user would, at 25 keys/s and in bursts.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/desktop_session.h"

namespace tolva::e2e {
namespace {

constexpr int kUserDelayMs = 40;  // 25 keys/s
constexpr int kFastDelayMs = 20;  // 50 keys/s, a fast typist
constexpr int kBurstDelayMs = 1;

// A Zhuyin run of 174 keys (the session keeps at most 180) and the 58 characters it converts to, all
// different: more than the spare keycodes hold at once.
constexpr const char* kLongRun =
    "2;304vu03g4j6z83gk42u/4g3m/4u.6ru04au/6t/d9fu3g4tj;hji4j4dk3u3t/6g4ru04xu4nji3u.3tj3hjp6uek4bj6eji3n."
    "vmp6yxul4y42j/4jo454xu06vu04aj4fu0656vu/6g0tj6fu/20vm03vu;4284vul3vu,3bj4";
constexpr const char* kLongText =
    "檔案顯示無法設定使用郵件名稱開啟視窗錯誤可以程式建立所有儲存一個如果搜尋資料自動位置連線目前執行刪除清單選項大小寫"
    "入";

// 180 keys (the most the session keeps) that convert to more than 100 characters, more kinds of them
// than there are spare keycodes: the start of kLongRun, then single-key syllables.
std::string hundredCharacterRun() {
    std::string keys = std::string(kLongRun).substr(0, 57);
    while (keys.size() + 3 <= 180) keys += "5tu";
    return keys;
}

class MonitorE2eTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string whyNot;
        session() = DesktopSession::start({}, &whyNot);
        skipReason() = whyNot;
        if (!session()) return;
        // Its event log and status file go to the session's folder.
        monitor() = session()->launch({TOLVA_CLI_BINARY, "run"}, "tolva-run", {{"TMPDIR", session()->folder()}});
        // It says so on its standard error once it watches the display.
        ready() = pollUntil(
            [] {
                auto log = readFile(session()->path("tolva-run.log"));
                return log && log->find("tolva run: watching display") != std::string::npos;
            },
            60.0);
    }
    static void TearDownTestSuite() {
        // SIGTERM: a clean stop (grabs released, keycodes unbound), reported on its standard error.
        monitor().stop();
        session().reset();
    }
    void SetUp() override {
        if (!session()) {
            if (!programExists("Xvfb")) GTEST_SKIP() << "Xvfb is not installed: " << skipReason();
            FAIL() << "the private desktop did not start: " << skipReason();
        }
        ASSERT_TRUE(ready()) << readFile(session()->path("tolva-run.log")).value_or("(no log)");
        ASSERT_TRUE(monitor().running()) << readFile(session()->path("tolva-run.log")).value_or("(no log)");
    }

    Client start(ClientKind kind) {
        auto client = startClient(*session(), kind, std::string(clientName(kind)) + std::to_string(++clients_));
        if (!client) ADD_FAILURE() << "the " << clientName(kind) << " client did not come up";
        return client ? std::move(*client) : Client{kind, "", {}, 0};
    }
    int settings(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {TOLVA_CLI_BINARY, "settings"};
        argv.insert(argv.end(), args.begin(), args.end());
        return session()->run(argv);
    }

    // How many decisions of the monitor's event log contain `text`.
    static std::size_t loggedDecisions(const std::string& text) {
        const std::string log = readFile(session()->path("tolva-events.log")).value_or("");
        std::size_t count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
        return count;
    }

    static std::unique_ptr<DesktopSession>& session() {
        static std::unique_ptr<DesktopSession> instance;
        return instance;
    }
    static ChildProcess& monitor() {
        static ChildProcess process;
        return process;
    }
    static bool& ready() {
        static bool value = false;
        return value;
    }
    static std::string& skipReason() {
        static std::string reason;
        return reason;
    }
    static inline int clients_ = 0;
};

// What the client holds after typing `typed` and pressing Return: xterm shows lines only once they
// end.
std::string afterReturn(const std::string& text) { return text + "\n"; }

TEST_F(MonitorE2eTest, DoubleSpaceConvertsInEveryClientAtTypingSpeedAndInBursts) {
    for (ClientKind kind : {ClientKind::xterm, ClientKind::gtk, ClientKind::qt}) {
        for (int delay : {kUserDelayMs, kBurstDelayMs}) {
            Client client = start(kind);
            ASSERT_NE(client.window, 0u);
            ASSERT_TRUE(session()->type("su3cl3  ", delay));
            if (kind != ClientKind::xterm) {
                EXPECT_TRUE(client.waitForText("你好")) << clientName(kind) << ": " << client.text();
            }
            ASSERT_TRUE(session()->type("5j/jp6  ", delay));
            ASSERT_TRUE(session()->key({"Return"}, delay));
            EXPECT_TRUE(client.waitForText(afterReturn("你好中文")))
                << clientName(kind) << " at " << delay << " ms: " << client.text();
        }
    }
}

TEST_F(MonitorE2eTest, EnglishIsLeftAlone) {
    Client client = start(ClientKind::gtk);
    ASSERT_TRUE(session()->type("hello world  git --amend  ", kUserDelayMs));
    ASSERT_TRUE(session()->key({"Return"}));
    EXPECT_TRUE(client.waitForText("hello world  git --amend  \n")) << client.text();
}

TEST_F(MonitorE2eTest, ReturnConvertsAndStillArrivesAfterTheChinese) {
    for (ClientKind kind : {ClientKind::xterm, ClientKind::qt}) {
        Client client = start(kind);
        ASSERT_TRUE(session()->type("su3cl3", kUserDelayMs));
        ASSERT_TRUE(session()->key({"Return"}));
        ASSERT_TRUE(session()->type("ok", kUserDelayMs));
        ASSERT_TRUE(session()->key({"Return"}));
        EXPECT_TRUE(client.waitForText("你好\nok\n")) << clientName(kind) << ": " << client.text();
    }
}

TEST_F(MonitorE2eTest, HotkeysConvertAndUndo) {
    Client client = start(ClientKind::gtk);
    ASSERT_TRUE(session()->type("su3cl3", kUserDelayMs));
    ASSERT_TRUE(session()->key({"ctrl+alt+c"}));
    EXPECT_TRUE(client.waitForText("你好")) << client.text();
    ASSERT_TRUE(session()->key({"ctrl+alt+z"}));
    EXPECT_TRUE(client.waitForText("su3cl3")) << client.text();
    // Right after a conversion Ctrl+Z undoes it.
    ASSERT_TRUE(session()->type("5j/jp6  ", kUserDelayMs));
    EXPECT_TRUE(client.waitForText("su3cl3中文")) << client.text();
    ASSERT_TRUE(session()->key({"ctrl+z"}));
    EXPECT_TRUE(client.waitForText("su3cl35j/jp6 ")) << client.text();
}

TEST_F(MonitorE2eTest, DeleteEditsTheRun) {
    Client client = start(ClientKind::qt);
    ASSERT_TRUE(session()->type("su3cl3xx", kUserDelayMs));
    ASSERT_TRUE(session()->key({"BackSpace", "BackSpace"}));
    ASSERT_TRUE(session()->type("  ", kUserDelayMs));
    EXPECT_TRUE(client.waitForText("你好")) << client.text();
}

TEST_F(MonitorE2eTest, AnArrowKeyOrAClickEndsTheRun) {
    Client gtk = start(ClientKind::gtk);
    ASSERT_TRUE(session()->type("su3", kUserDelayMs));
    ASSERT_TRUE(session()->key({"Left", "Right"}));
    ASSERT_TRUE(session()->type("5j/jp6  ", kUserDelayMs));
    EXPECT_TRUE(gtk.waitForText("su3中文")) << gtk.text();

    Client xterm = start(ClientKind::xterm);
    ASSERT_TRUE(session()->type("su3", kUserDelayMs));
    ASSERT_TRUE(session()->click());
    ASSERT_TRUE(session()->type("5j/jp6  ", kUserDelayMs));
    ASSERT_TRUE(session()->key({"Return"}));
    EXPECT_TRUE(xterm.waitForText("su3中文\n")) << xterm.text();
}

TEST_F(MonitorE2eTest, AnExcludedApplicationIsLeftAloneByItsClass) {
    ASSERT_EQ(settings({"set", "tolva.excludedBundleIDs", clientClass(ClientKind::gtk)}), 0);
    Client gtk = start(ClientKind::gtk);
    ASSERT_TRUE(session()->type("su3cl3  ", kUserDelayMs));
    ASSERT_TRUE(session()->key({"Return"}));
    EXPECT_TRUE(gtk.waitForText("su3cl3  \n")) << gtk.text();

    Client qt = start(ClientKind::qt);
    ASSERT_TRUE(session()->type("su3cl3  ", kUserDelayMs));
    EXPECT_TRUE(qt.waitForText("你好")) << qt.text();
    ASSERT_EQ(settings({"reset", "tolva.excludedBundleIDs"}), 0);
}

TEST_F(MonitorE2eTest, NothingConvertsWhileAnotherClientHoldsTheKeyboard) {
    Client qt = start(ClientKind::qt);
    // A password prompt holds the whole keyboard: every key goes to it, and the monitor must type
    // nothing into it.
    const std::string received = session()->path("grab.txt");
    {
        ChildProcess holder = session()->launch({TOLVA_E2E_GRAB_CLIENT, received}, "grab");
        ASSERT_TRUE(pollUntil([&] { return readFile(received).has_value(); }, 30.0));
        ASSERT_TRUE(session()->type("su3cl3  ", kUserDelayMs));
        ASSERT_TRUE(pollUntil([&] { return readFile(received).value_or("") == "su3cl3  "; }, 20.0))
            << readFile(received).value_or("");
        // Give a wrong conversion time to show itself.
        EXPECT_FALSE(pollUntil([&] { return readFile(received).value_or("") != "su3cl3  "; }, 1.5))
            << readFile(received).value_or("");
    }
    EXPECT_EQ(qt.text(), "");
    // With the keyboard back, the window converts again.
    ASSERT_TRUE(session()->activate(qt.window));
    ASSERT_TRUE(session()->type("su3cl3  ", kUserDelayMs));
    EXPECT_TRUE(qt.waitForText("你好")) << qt.text();
}

TEST_F(MonitorE2eTest, KeysTypedRightAfterAConversionArriveAfterItInOrder) {
    // A fast typist goes on right after a Return or a double space: those keys must reach the
    // window after the Chinese, none lost, none moved.
    for (ClientKind kind : {ClientKind::xterm, ClientKind::gtk, ClientKind::qt}) {
        Client client = start(kind);
        ASSERT_TRUE(session()->typeLines("su3cl3\n5j/jp6  ok\nsu3cl3  hello\n", kFastDelayMs));
        EXPECT_TRUE(client.waitForText("你好\n中文ok\n你好hello\n")) << clientName(kind) << ": " << client.text();
    }
}

TEST_F(MonitorE2eTest, ALongConversionArrivesCompleteAndInOrder) {
    const std::string keys = hundredCharacterRun();
    const std::optional<std::string> converted = session()->output({TOLVA_CLI_BINARY, "replace", keys});
    ASSERT_TRUE(converted);
    const std::string text = converted->substr(0, converted->find('\n'));
    ASSERT_GE(text.size(), 100u * 3) << text;  // at least 100 characters of three bytes each
    for (ClientKind kind : {ClientKind::xterm, ClientKind::gtk, ClientKind::qt}) {
        Client client = start(kind);
        // Return converts and reaches the window after the last character.
        ASSERT_TRUE(session()->type(keys, kBurstDelayMs));
        ASSERT_TRUE(session()->key({"Return"}));
        EXPECT_TRUE(client.waitForText(afterReturn(text), 60.0)) << clientName(kind) << ": " << client.text();
    }
}

TEST_F(MonitorE2eTest, KeysTypedWhileALongConversionIsTypedArriveAfterItInOrder) {
    // The conversion takes seconds to type; a typist going on at 50 keys/s right after the Return,
    // with Shift, punctuation, a correction and Caps Lock on and off again, must find every key
    // after the Chinese, in order, each letter in the case it was typed in.
    for (ClientKind kind : {ClientKind::xterm, ClientKind::gtk, ClientKind::qt}) {
        Client client = start(kind);
        ASSERT_TRUE(session()->type(kLongRun, kBurstDelayMs));
        ASSERT_TRUE(session()->key(
            {"Return", "O",     "k",         "comma", "space",     "h", "e", "l", "l", "l",     "BackSpace",
             "o",      "space", "Caps_Lock", "w",     "Caps_Lock", "o", "r", "l", "d", "Return"},
            kFastDelayMs));
        EXPECT_TRUE(client.waitForText(afterReturn(kLongText) + "Ok, hello World\n", 60.0))
            << clientName(kind) << ": " << client.text();
    }
}

// A monitor that falls behind the typist (a loaded machine; here it is stopped while the keys are
// typed) finds the second space and the keys after it already in the window: those keys are taken
// back and typed again after the Chinese, and when one of them is not plain text (a BackSpace, a
// Tab) the conversion is given up and the window keeps what was typed.
TEST_F(MonitorE2eTest, KeysThatReachTheWindowBeforeALateConversionStayInOrder) {
    struct Case {
        std::vector<std::string> keys;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"s", "u", "3", "c", "l", "3", "space", "space", "d", "O", "n", "e"}, "你好dOne"},
        {{"s", "u", "3", "c", "l", "3", "space", "space", "BackSpace", "x"}, "su3cl3 x"},
        {{"5", "j", "slash", "j", "p", "6", "space", "space", "Tab", "x"}, "5j/jp6  \tx"},
    };
    for (ClientKind kind : {ClientKind::xterm, ClientKind::gtk, ClientKind::qt}) {
        for (const Case& c : cases) {
            Client client = start(kind);
            ASSERT_NE(client.window, 0u);
            const std::size_t decided = loggedDecisions("ok -> ");
            ASSERT_EQ(::kill(monitor().pid(), SIGSTOP), 0);
            const bool typed = session()->key(c.keys, kUserDelayMs);
            ASSERT_EQ(::kill(monitor().pid(), SIGCONT), 0);
            ASSERT_TRUE(typed);
            // Once it has decided on the second space it has seen every key typed before it went on.
            EXPECT_TRUE(pollUntil([&] { return loggedDecisions("ok -> ") > decided; }, 20.0));
            ASSERT_TRUE(session()->key({"Return"}));
            EXPECT_TRUE(client.waitForText(afterReturn(c.expected))) << clientName(kind) << ": " << client.text();
        }
    }
}

// Raw input shows no auto-repeat: a key held until the server repeats it into the window ends the
// run, so that a double space after it converts nothing instead of deleting the wrong characters.
TEST_F(MonitorE2eTest, AKeyHeldUntilItRepeatsEndsTheRun) {
    struct Case {
        ClientKind kind;
        int holdMs;
        std::vector<std::string> repeatRate;  // xset's delay and rate, changed while the monitor runs
    };
    const std::vector<Case> cases = {{ClientKind::xterm, 1200, {}},
                                     {ClientKind::gtk, 1200, {}},
                                     {ClientKind::qt, 1200, {}},
                                     {ClientKind::gtk, 500, {"250", "30"}}};
    for (const Case& c : cases) {
        const ClientKind kind = c.kind;
        if (!c.repeatRate.empty()) {
            ASSERT_EQ(session()->run({"xset", "r", "rate", c.repeatRate[0], c.repeatRate[1]}), 0);
        }
        Client client = start(kind);
        ASSERT_TRUE(session()->type("su3cl", kUserDelayMs));
        ASSERT_EQ(session()->run({"xdotool", "keydown", "3"}), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));  // the user holds the key
        ASSERT_EQ(session()->run({"xdotool", "keyup", "3"}), 0);
        if (!c.repeatRate.empty()) {
            ASSERT_EQ(session()->run({"xset", "r", "rate", "660", "25"}), 0);
        }
        ASSERT_TRUE(session()->type("  ", kUserDelayMs));
        ASSERT_TRUE(session()->key({"Return"}));
        ASSERT_TRUE(pollUntil([&] { return client.text().ends_with("\n"); }, 20.0)) << client.text();
        const std::string text = client.text();
        // "su3cl" and the held key's 3s as the window got them, the two spaces, the line break.
        EXPECT_TRUE(text.starts_with("su3cl33") && text.ends_with("  \n") &&
                    text.find_first_not_of('3', 5) == text.size() - 3)
            << clientName(kind) << ": " << text;
    }
}

}  // namespace
}  // namespace tolva::e2e
