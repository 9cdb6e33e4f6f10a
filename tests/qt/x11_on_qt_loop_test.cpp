// The X11 desktop driven by Qt's event loop, as tolva-app runs it: keys typed through XTest on a
// private Xvfb reach the key source's listener through the loop's watch of the X connection.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>

#include "harness/desktop_session.h"
#include "linux/system_clocks.h"
#include "qt/qt_main_loop.h"
#include "x11/x11_desktop.h"

using namespace tolva;

namespace {

class TypedText final : public platform::KeyListener {
public:
    platform::KeyVerdict keyPressed(const platform::KeyEvent& event) override {
        if (!event.own) text += event.text;
        return platform::KeyVerdict::pass;
    }
    void caretMayHaveMoved() override {}

    std::string text;
};

}  // namespace

TEST(X11OnQtLoop, KeysTypedThroughXTestReachTheListener) {
    if (!e2e::programExists("Xvfb") || !e2e::programExists("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    std::string whyNot;
    auto desktop = e2e::DesktopSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot;
    auto client = e2e::startClient(*desktop, e2e::ClientKind::xterm, "xterm");
    ASSERT_TRUE(client);

    int argc = 1;
    char name[] = "x11_on_qt_loop_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    qt::QtMainLoop loop;
    linux_host::MonotonicUptimeClock clock;
    platform::Readiness readiness;
    auto x11 = x11::X11Desktop::open(loop, clock, desktop->display(), &readiness);
    ASSERT_TRUE(x11) << readiness.issues.size();
    TypedText typed;
    ASSERT_TRUE(x11->keys().start(typed));

    ASSERT_TRUE(desktop->type("su3cl3", 30));
    const bool arrived = e2e::pollUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return typed.text == "su3cl3";
        },
        20.0);
    EXPECT_TRUE(arrived) << "received: " << typed.text;
    x11->keys().stop();
}
