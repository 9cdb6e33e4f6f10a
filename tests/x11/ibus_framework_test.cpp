// IBus on its own bus: a real ibus-daemon (no panel, no settings service) for a private display,
// found through the address file it writes for the display, as the monitor finds it.
#include "linux/ibus_framework.h"

#include <cstdlib>

#include "linux/dbus_input_method_control.h"
#include "linux/system_clocks.h"

#include "private_display.h"

namespace tolva::linux_host {
namespace {

// What answers while no framework runs (the XKB groups in the program).
class NoFramework final : public platform::InputMethodControl {
public:
    platform::InputMethodKind currentKind() const override { return platform::InputMethodKind::plainLayout; }
    std::string currentIdentifier() const override { return "xkb-group-0"; }
    std::vector<platform::InputMethod> enabledMethods() const override { return {}; }
    bool select(std::string_view) override { return false; }
    void refresh() override {}
    [[nodiscard]] util::Subscription observeChanges(std::function<void()> observer) override {
        return observers_.add(std::move(observer));
    }

private:
    util::ObserverList<> observers_;
};

class IbusFrameworkTest : public x11::PrivateDisplayTest {
protected:
    static void SetUpTestSuite() {
        e2e::DesktopOptions options;
        options.sessionBus = true;
        startDesktop(options);
        if (!session()) return;
        // The address file is looked for under this process's XDG_CONFIG_HOME.
        for (const auto& [name, value] : session()->environment()) setenv(name.c_str(), value.c_str(), 1);
        unsetenv("IBUS_ADDRESS");
    }
    static void TearDownTestSuite() {
        daemon().stop();
        session().reset();
    }
    static e2e::ChildProcess& daemon() {
        static e2e::ChildProcess process;
        return process;
    }
    void SetUp() override {
        PrivateDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!e2e::programExists("ibus-daemon")) GTEST_SKIP() << "ibus-daemon is not installed";
    }
    void startIbus() {
        if (daemon().running()) return;
        daemon() = session()->launch(
            {"ibus-daemon", "--panel=disable", "--config=disable", "--emoji-extension=disable", "--cache=none"},
            "ibus");
        ASSERT_TRUE(e2e::pollUntil([&] { return IbusFramework::connect(session()->display()) != nullptr; }, 60.0))
            << e2e::readFile(session()->path("ibus.log")).value_or("(no log)");
    }
};

TEST_F(IbusFrameworkTest, NothingConnectsWhileIbusDoesNotRun) {
    if (daemon().running()) GTEST_SKIP() << "ibus-daemon already runs";
    EXPECT_FALSE(IbusFramework::findAddress(session()->display()).has_value());
    EXPECT_EQ(IbusFramework::connect(session()->display()), nullptr);
}

TEST_F(IbusFrameworkTest, SelectsAGlobalEngineAndReadsItBack) {
    startIbus();
    auto framework = IbusFramework::connect(session()->display());
    ASSERT_NE(framework, nullptr);
    EXPECT_TRUE(framework->alive());
    // The daemon registers its engines a moment after it owns its name.
    ASSERT_TRUE(e2e::pollUntil([&] { return framework->select("xkb:us::eng"); }, 30.0));
    EXPECT_EQ(framework->current(), "xkb:us::eng");
    const auto methods = framework->enabled();
    ASSERT_EQ(methods.size(), 1u);
    EXPECT_EQ(methods[0].identifier, "xkb:us::eng");
    EXPECT_TRUE(methods[0].plainLayout);
    EXPECT_FALSE(framework->select("no-such-engine"));
    EXPECT_EQ(framework->current(), "xkb:us::eng");

    // The monitor's control finds IBus for the display and answers from it.
    NoFramework fallback;
    MonotonicUptimeClock clock;
    DbusInputMethodControl control(session()->display(), fallback, clock);
    control.refresh();
    ASSERT_NE(control.frameworkName(), nullptr);
    EXPECT_STREQ(control.frameworkName(), "ibus");
    EXPECT_EQ(control.currentIdentifier(), "xkb:us::eng");
    EXPECT_EQ(control.currentKind(), platform::InputMethodKind::plainLayout);
}

}  // namespace
}  // namespace tolva::linux_host
