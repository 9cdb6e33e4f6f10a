// fcitx5 over the session bus: a real fcitx5 with the chewing engine on a private bus and display.
#include "linux/fcitx5_framework.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "private_display.h"

namespace tolva::linux_host {
namespace {

// The suite shares one bus, one display and one fcitx5, which is started by the first test that
// needs it and then stays up; each test opens its own bus connection.
class Fcitx5FrameworkTest : public x11::PrivateDisplayTest {
protected:
    static void SetUpTestSuite() {
        e2e::DesktopOptions options;
        options.sessionBus = true;
        startDesktop(options);
        if (!session()) return;
        // This process needs the session's environment too, because the session bus is found
        // through it when SetUp() connects.
        for (const auto& [name, value] : session()->environment()) setenv(name.c_str(), value.c_str(), 1);
        const std::string folder = session()->path("config/fcitx5");
        std::filesystem::create_directories(folder);
        // The profile has to exist before fcitx5 starts. Its item order, keyboard-us and then
        // chewing, is the order in which the methods are expected below.
        std::ofstream(folder + "/profile") << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=chewing\n\n"
                                              "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                              "[Groups/0/Items/1]\nName=chewing\nLayout=\n\n"
                                              "[GroupOrder]\n0=Default\n";
    }
    static void TearDownTestSuite() {
        // fcitx5 lives on the session's bus and display, so it is stopped before they go.
        fcitx5().stop();
        session().reset();
    }
    static e2e::ChildProcess& fcitx5() {
        static e2e::ChildProcess process;
        return process;
    }
    void SetUp() override {
        PrivateDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!e2e::programExists("fcitx5")) GTEST_SKIP() << "fcitx5 is not installed";
        bus_ = DbusConnection::session();
        ASSERT_NE(bus_, nullptr);
    }
    void startFcitx5() {
        // Calling this again while fcitx5 runs changes nothing, so a test may call it whatever ran
        // before.
        if (fcitx5().running()) return;
        fcitx5() = session()->launch({"fcitx5", "--disable=all", "--enable=dbus,xcb,keyboard,chewing,xim"}, "fcitx5");
        ASSERT_TRUE(e2e::pollUntil([&] { return bus_->nameHasOwner(Fcitx5Framework::kService); }, 60.0));
    }
    std::unique_ptr<DbusConnection> bus_;
};

TEST_F(Fcitx5FrameworkTest, NothingConnectsWhileFcitx5DoesNotRun) {
    // The answer means something only before any test has started the shared fcitx5, so in another
    // test order this one skips.
    if (fcitx5().running()) GTEST_SKIP() << "fcitx5 already runs";
    EXPECT_EQ(Fcitx5Framework::connect(*bus_), nullptr);
    EXPECT_FALSE(bus_->nameHasOwner(Fcitx5Framework::kService));  // asking did not start one
}

TEST_F(Fcitx5FrameworkTest, ListsTheEnabledMethodsAndSelectsOneInTheFocusedClient) {
    startFcitx5();
    auto framework = Fcitx5Framework::connect(*bus_);
    ASSERT_NE(framework, nullptr);
    // fcitx5 owns its name on the bus a moment before it has read its input-method groups.
    std::vector<FrameworkMethod> methods;
    // The poll's own result is not used: the assertion after it checks the last list read and
    // shows the bus error if the count is wrong.
    e2e::pollUntil([&] { return (methods = framework->enabled()).size() == 2; }, 30.0);
    ASSERT_EQ(methods.size(), 2u) << bus_->lastError();
    EXPECT_EQ(methods[0].identifier, "keyboard-us");
    EXPECT_TRUE(methods[0].plainLayout);
    EXPECT_EQ(methods[1].identifier, "chewing");
    EXPECT_FALSE(methods[1].plainLayout);
    EXPECT_EQ(methods[1].languages, std::vector<std::string>{"zh_TW"});

    EXPECT_FALSE(framework->select("no-such-method"));

    // A GTK window with fcitx5 as its input method gives fcitx5 an input context to switch.
    auto client = session()->launch({"xterm", "-e", "sleep", "600"}, "xterm-im", {{"XMODIFIERS", "@im=fcitx"}});
    // xterm reaches fcitx5 over XIM, as its XMODIFIERS says, which is why the xim add-on is among
    // those enabled at the start.
    const unsigned long window = session()->waitForWindowOf(client.pid());
    ASSERT_NE(window, 0u);
    session()->run({"xdotool", "windowfocus", "--sync", std::to_string(window)});
    // value_or() treats no answer and an empty name alike: both mean that no input context is
    // ready to be switched yet.
    ASSERT_TRUE(e2e::pollUntil([&] { return framework->current().value_or("") != ""; }, 30.0));
    EXPECT_TRUE(framework->select("chewing"));
    // Read back without polling, so the switch must already be visible when select() returns.
    EXPECT_EQ(framework->current(), "chewing");
    EXPECT_TRUE(framework->select("keyboard-us"));
}

}  // namespace
}  // namespace tolva::linux_host
