// The fcitx5 module end to end: a user types through XTest into GTK3, Qt6 and xterm clients whose
// keys go through a real fcitx5 that runs the module from the build tree, at 25 keys/s and in 1 ms
// bursts.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fcitx5_session.h"

namespace {

using tolva::e2e::Client;
using tolva::e2e::pollUntil;
using tolva::fcitx5_e2e::Fcitx5Session;
using tolva::fcitx5_e2e::FieldKind;

struct Speed {
    const char* name;
    int delayMs;
};
constexpr Speed kSpeeds[] = {{"25 keys/s", 40}, {"1 ms bursts", 1}};

constexpr const char* kNoSwitch = R"({"tolva.switchToChineseIME": false})";

class Fcitx5EndToEnd : public ::testing::Test {
protected:
    // Starts the desktop and fcitx5; on failure (or a skip) session_ stays null and the test returns.
    void start(const std::string& settings) {
        std::string whyNot;
        session_ = Fcitx5Session::start(settings, &whyNot);
        if (!session_) {
            if (!tolva::e2e::programExists("Xvfb") || !tolva::e2e::programExists("fcitx5")) GTEST_SKIP() << whyNot;
            FAIL() << whyNot;
        }
    }

    void TearDown() override {
        if (session_ && HasFailure()) {
            auto& desktop = session_->desktop();
            const std::string shot = std::string(::testing::TempDir()) + "fcitx5-e2e-failure.png";
            desktop.screenshot(shot);
            std::cerr << "screenshot: " << shot << "\nevent log:\n"
                      << session_->log() << "\nfcitx5 log (tail):\n"
                      << tolva::e2e::readFile(desktop.path("fcitx5.log")).value_or("").substr(0, 4000) << '\n';
        }
    }

    Client field(FieldKind kind, const std::string& name) {
        auto client = session_->startField(kind, name);
        if (!client) throw std::runtime_error("the " + name + " client did not come up with the module watching it");
        return std::move(*client);
    }

    void type(const std::string& text, int delayMs) { ASSERT_TRUE(session_->desktop().type(text, delayMs)); }
    void key(const std::vector<std::string>& keys) { ASSERT_TRUE(session_->desktop().key(keys)); }

    // Empties a text view or line edit (select all, delete).
    void clear(const Client& client) {
        key({"ctrl+a", "BackSpace"});
        ASSERT_TRUE(client.waitForText("")) << "the field did not empty: " << client.text();
    }

    bool logged(const std::string& piece) const { return session_->log().find(piece) != std::string::npos; }

    // Double space, Return, undo, a boundary and English in a text view, at one speed.
    void viewScenarios(const Client& view, const Speed& speed);
    // The same in a terminal, whose file receives each line at Return.
    void terminalScenarios(const Client& xterm, const Speed& speed, std::string& lines);

    std::unique_ptr<Fcitx5Session> session_;
};

void Fcitx5EndToEnd::viewScenarios(const Client& view, const Speed& speed) {
    SCOPED_TRACE(speed.name);
    type("su3cl3  ", speed.delayMs);
    EXPECT_TRUE(view.waitForText("你好")) << "double space: " << view.text();
    clear(view);

    type("su3cl3", speed.delayMs);
    key({"Return"});
    EXPECT_TRUE(view.waitForText("你好\n")) << "Return after the conversion: " << view.text();
    clear(view);

    type("su3cl3  ", speed.delayMs);
    ASSERT_TRUE(view.waitForText("你好")) << view.text();
    key({"ctrl+alt+z"});
    EXPECT_TRUE(view.waitForText("su3cl3 ")) << "undo: " << view.text();
    clear(view);

    // Moving the caret ends the run: only what follows converts.
    type("su3", speed.delayMs);
    key({"Left", "Right"});
    type("su3cl3  ", speed.delayMs);
    EXPECT_TRUE(view.waitForText("su3你好")) << "boundary: " << view.text();
    clear(view);

    type("hello  ", speed.delayMs);
    EXPECT_TRUE(view.waitForText("hello  ")) << "English: " << view.text();
    clear(view);
}

void Fcitx5EndToEnd::terminalScenarios(const Client& xterm, const Speed& speed, std::string& lines) {
    SCOPED_TRACE(speed.name);
    const auto expectLine = [&](const std::string& line, const char* what) {
        lines += line + "\n";
        EXPECT_TRUE(xterm.waitForText(lines)) << what << ": " << xterm.text();
        lines = xterm.text();
    };
    type("su3cl3  ", speed.delayMs);
    key({"Return"});
    expectLine("你好", "double space");

    type("su3cl3", speed.delayMs);
    key({"Return"});
    expectLine("你好", "Return after the conversion");

    const auto conversions = session_->logLines().size();
    type("su3cl3  ", speed.delayMs);
    ASSERT_TRUE(
        pollUntil([&] { return session_->logLines().size() >= conversions + 2 && logged("ok -> 你好"); }, 20.0));
    key({"ctrl+alt+z", "Return"});
    expectLine("su3cl3 ", "undo");

    // The arrow keys reach the terminal as escape sequences and end the run.
    type("su3", speed.delayMs);
    key({"Left", "Right"});
    type("su3cl3  ", speed.delayMs);
    key({"Return"});
    expectLine("su3\x1b[D\x1b[C你好", "boundary");

    type("hello  ", speed.delayMs);
    key({"Return"});
    expectLine("hello  ", "English");
}

TEST_F(Fcitx5EndToEnd, Gtk3TextView) {
    start(kNoSwitch);
    if (!session_) return;
    const Client view = field(FieldKind::gtkView, "gtk");
    for (const Speed& speed : kSpeeds) viewScenarios(view, speed);
    EXPECT_TRUE(logged("front=tolva_gtk_text")) << "decisions are logged with the client's program name";
}

TEST_F(Fcitx5EndToEnd, Qt6PlainTextEdit) {
    start(kNoSwitch);
    if (!session_) return;
    const Client view = field(FieldKind::qtView, "qt");
    for (const Speed& speed : kSpeeds) viewScenarios(view, speed);
}

TEST_F(Fcitx5EndToEnd, Xterm) {
    start(kNoSwitch);
    if (!session_) return;
    const Client xterm = field(FieldKind::xterm, "xterm");
    std::string lines;
    for (const Speed& speed : kSpeeds) terminalScenarios(xterm, speed, lines);
}

// Password fields are never watched: nothing converts, nothing is logged.
TEST_F(Fcitx5EndToEnd, PasswordFields) {
    start(kNoSwitch);
    if (!session_) return;
    for (const auto& [kind, name] :
         {std::pair{FieldKind::gtkPassword, "gtk-password"}, std::pair{FieldKind::qtPassword, "qt-password"}}) {
        SCOPED_TRACE(name);
        const Client password = field(kind, name);
        for (const Speed& speed : kSpeeds) {
            type("su3cl3  ", speed.delayMs);
            key({"ctrl+alt+c", "Return"});
            EXPECT_TRUE(password.waitForText("su3cl3  ")) << speed.name << ": " << password.text();
            clear(password);
        }
    }
    EXPECT_EQ(session_->log(), "");
}

// The settings file shared with `tolva run`: an idle pause converts; an excluded program (named as
// fcitx5 names the client) is left alone.
TEST_F(Fcitx5EndToEnd, IdlePauseAndExcludedProgram) {
    start(R"({"tolva.switchToChineseIME": false, "tolva.pauseOnIdle": true, "tolva.pauseSeconds": 0.5,
              "tolva.excludedBundleIDs": ["tolva_qt_text"]})");
    if (!session_) return;
    const Client gtk = field(FieldKind::gtkView, "gtk");
    type("su3cl3", 40);
    EXPECT_TRUE(gtk.waitForText("你好")) << "idle pause: " << gtk.text();
    // The log keeps the typed run's length, not its text (typed-text logging is off by default).
    EXPECT_TRUE(pollUntil([&] { return logged("pause len=6 ok -> 你好 front=tolva_gtk_text"); }, 10.0))
        << session_->log();
    EXPECT_FALSE(logged("su3cl3")) << session_->log();

    const Client qt = field(FieldKind::qtView, "qt");
    type("su3cl3  ", 40);
    key({"Return"});
    EXPECT_TRUE(qt.waitForText("su3cl3  \n")) << "excluded: " << qt.text();
    EXPECT_TRUE(pollUntil([&] { return logged("skip=blocked front=tolva_qt_text"); }, 10.0)) << session_->log();
}

// After a conversion the field switches to chewing; while chewing is active the module stands aside;
// back on the English keyboard it converts again.
TEST_F(Fcitx5EndToEnd, SwitchesToChewingAndStandsAsideWhileItIsActive) {
    start(R"({"tolva.switchToChineseIME": true})");
    if (!session_) return;
    const Client view = field(FieldKind::gtkView, "gtk");
    type("su3cl3  ", 40);
    ASSERT_TRUE(view.waitForText("你好")) << view.text();
    ASSERT_TRUE(pollUntil([&] { return session_->currentInputMethod() == "chewing"; }, 20.0))
        << session_->currentInputMethod();

    // chewing composes 你好 itself and commits it at Return; the module converts nothing.
    type("su3cl3", 40);
    key({"Return"});
    EXPECT_TRUE(view.waitForText("你好你好")) << view.text();
    EXPECT_TRUE(pollUntil([&] { return logged("skip=ime-block"); }, 10.0)) << session_->log();

    // fcitx5's own toggle (Control+Space) back to the English keyboard.
    key({"ctrl+space"});
    ASSERT_TRUE(pollUntil([&] { return session_->currentInputMethod() == "keyboard-us"; }, 20.0));
    type("su3cl3  ", 40);
    EXPECT_TRUE(view.waitForText("你好你好你好")) << view.text();
}

}  // namespace
