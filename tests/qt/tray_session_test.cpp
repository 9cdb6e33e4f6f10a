// tolva-app on a private X display with openbox and a tray (trayer), used as a user would: the status
// icon's menu, the status panel, the settings window, the exclusion editor, a second start, and the
// onboarding window on a display that lacks XTEST. Screenshots of the windows are saved in the build
// tree (TOLVA_SCREENSHOT_DIR).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <sstream>

#include "harness/desktop_session.h"

using namespace tolva::e2e;

namespace {

std::set<unsigned long> visibleWindows(const DesktopSession& desktop, pid_t pid) {
    std::set<unsigned long> windows;
    const auto listed = desktop.output({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
    std::istringstream lines(listed.value_or(""));
    for (unsigned long window = 0; lines >> window;) windows.insert(window);
    return windows;
}

struct Size {
    int width = 0;
    int height = 0;
};

Size windowSize(const DesktopSession& desktop, unsigned long window) {
    Size size;
    const auto shell = desktop.output({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)});
    std::istringstream lines(shell.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WIDTH=", 0) == 0) size.width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) size.height = std::stoi(line.substr(7));
    }
    return size;
}

// Waits for a window of the process that was not visible before and is at least this big.
unsigned long waitForNewWindow(const DesktopSession& desktop, pid_t pid, const std::set<unsigned long>& before,
                               int minimumWidth) {
    unsigned long found = 0;
    pollUntil(
        [&] {
            for (unsigned long window : visibleWindows(desktop, pid)) {
                if (!before.contains(window) && windowSize(desktop, window).width >= minimumWidth) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        30.0);
    return found;
}

// The tray icon: the small window of the process embedded in the tray.
unsigned long waitForTrayIcon(const DesktopSession& desktop, pid_t pid) {
    unsigned long icon = 0;
    pollUntil(
        [&] {
            for (unsigned long window : visibleWindows(desktop, pid)) {
                const Size size = windowSize(desktop, window);
                if (size.width > 0 && size.width <= 48 && size.height <= 48) {
                    icon = window;
                    return true;
                }
            }
            return false;
        },
        30.0);
    return icon;
}

bool clickWindow(const DesktopSession& desktop, unsigned long window, int button) {
    return desktop.run({"xdotool", "mousemove", "--window", std::to_string(window), "8", "8", "click",
                        std::to_string(button)}) == 0;
}

bool saveScreenshot(const DesktopSession& desktop, unsigned long window, const std::string& name) {
    std::filesystem::create_directories(TOLVA_SCREENSHOT_DIR);
    return desktop.run({"import", "-window", std::to_string(window), std::string(TOLVA_SCREENSHOT_DIR) + "/" + name}) ==
           0;
}

nlohmann::json settingsOf(const DesktopSession& desktop) {
    const auto text = readFile(desktop.environment().at("XDG_CONFIG_HOME") + "/tolva/settings.json");
    if (!text) return nlohmann::json::object();
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

// Opens the status icon's menu and chooses the item `up` places from the bottom (the menu's
// keyboard navigation starts at the last item), or the first one when `up` is 0; returns once the
// menu is gone again.
bool chooseMenuItem(const DesktopSession& desktop, pid_t pid, unsigned long icon, int up) {
    const std::set<unsigned long> before = visibleWindows(desktop, pid);
    // The menu grabs the keyboard once it is up: wait for its window before navigating. A click
    // that comes while the previous menu is still letting go of the pointer opens nothing: click
    // again then, as a user would.
    unsigned long menu = 0;
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        if (!clickWindow(desktop, icon, 3)) return false;
        shown = pollUntil(
            [&] {
                for (unsigned long window : visibleWindows(desktop, pid)) {
                    if (!before.contains(window)) {
                        menu = window;
                        return true;
                    }
                }
                return false;
            },
            5.0);
    }
    if (!shown) return false;
    std::vector<std::string> keys(static_cast<std::size_t>(std::max(up, 1)), up == 0 ? "Down" : "Up");
    keys.push_back("Return");
    if (!desktop.key(keys, 80)) return false;
    return pollUntil([&] { return !visibleWindows(desktop, pid).contains(menu); }, 10.0);
}

// What a terminal shows of the bytes its program read with line editing off: DEL or BackSpace
// erases the character before it.
std::string shownText(const std::string& bytes) {
    std::string text;
    for (char byte : bytes) {
        if (byte != '\x7f' && byte != '\b') {
            text += byte;
            continue;
        }
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty()) text.pop_back();
    }
    return text;
}

std::unique_ptr<DesktopSession> startDesktop(const DesktopOptions& options) {
    std::string whyNot;
    auto desktop = DesktopSession::start(options, &whyNot);
    if (!desktop) ADD_FAILURE() << whyNot;
    return desktop;
}

}  // namespace

class TraySession : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"Xvfb", "openbox", "trayer", "xdotool", "import"}) {
            if (!programExists(program)) GTEST_SKIP() << program << " is not installed";
        }
    }
};

TEST_F(TraySession, StatusMenuPanelSettingsAndExclusions) {
    auto desktop = startDesktop({});
    ASSERT_TRUE(desktop);
    ChildProcess tray = desktop->launch({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                         "--width", "160", "--height", "28", "--SetDockType", "true"},
                                        "trayer");
    ASSERT_TRUE(pollUntil([&] { return desktop->run({"xdotool", "search", "--classname", "trayer"}) == 0; }, 30.0));

    ChildProcess app = desktop->launch({TOLVA_APP_BINARY}, "tolva-app", {{"QT_QPA_PLATFORM", "xcb"}});
    const unsigned long icon = waitForTrayIcon(*desktop, app.pid());
    ASSERT_NE(icon, 0u) << "no tray icon; see " << desktop->path("tolva-app.log");

    // The menu's first item switches double-space conversion off.
    ASSERT_TRUE(chooseMenuItem(*desktop, app.pid(), icon, 0));
    EXPECT_TRUE(pollUntil([&] { return settingsOf(*desktop).value("tolva.autoConvert", true) == false; }, 20.0))
        << settingsOf(*desktop).dump();

    // The first start turned "open at login" on: the XDG autostart entry is there, and the menu's
    // "登入時啟動" (third from the bottom) removes it and writes it again.
    const std::string entry = desktop->environment().at("XDG_CONFIG_HOME") + "/autostart/tolva.desktop";
    EXPECT_TRUE(pollUntil([&] { return std::filesystem::exists(entry); }, 20.0)) << entry;
    ASSERT_TRUE(chooseMenuItem(*desktop, app.pid(), icon, 3));
    EXPECT_TRUE(pollUntil([&] { return !std::filesystem::exists(entry); }, 20.0));
    ASSERT_TRUE(chooseMenuItem(*desktop, app.pid(), icon, 3));
    EXPECT_TRUE(pollUntil([&] { return std::filesystem::exists(entry); }, 20.0));
    const auto written = readFile(entry).value_or("");
    EXPECT_NE(written.find("Exec="), std::string::npos) << written;

    // A click opens the status panel.
    auto before = visibleWindows(*desktop, app.pid());
    ASSERT_TRUE(clickWindow(*desktop, icon, 1));
    const unsigned long panel = waitForNewWindow(*desktop, app.pid(), before, 200);
    ASSERT_NE(panel, 0u);
    EXPECT_TRUE(saveScreenshot(*desktop, panel, "status-panel.png"));

    // "設定…" (reached from the first switch with the keyboard: three more switches, then the
    // enabled commands) opens the settings window.
    before = visibleWindows(*desktop, app.pid());
    ASSERT_TRUE(desktop->activate(panel));
    ASSERT_TRUE(desktop->key({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space"}, 80));
    const unsigned long settings = waitForNewWindow(*desktop, app.pid(), before, 400);
    ASSERT_NE(settings, 0u);
    EXPECT_TRUE(saveScreenshot(*desktop, settings, "settings-window.png"));

    // "編輯排除清單…" in the menu opens the exclusion editor; what is typed is saved.
    before = visibleWindows(*desktop, app.pid());
    ASSERT_TRUE(chooseMenuItem(*desktop, app.pid(), icon, 4));
    const unsigned long editor = waitForNewWindow(*desktop, app.pid(), before, 300);
    ASSERT_NE(editor, 0u);
    ASSERT_TRUE(desktop->activate(editor));
    ASSERT_TRUE(desktop->type("org.example.Editor", 30));
    ASSERT_TRUE(desktop->key({"Return"}));
    ASSERT_TRUE(desktop->type("XTerm", 30));
    EXPECT_TRUE(saveScreenshot(*desktop, editor, "exclusion-editor.png"));
    ASSERT_TRUE(desktop->key({"Tab", "Tab", "space"}, 80));  // to "儲存" and press it
    EXPECT_TRUE(pollUntil(
        [&] {
            return settingsOf(*desktop).value("tolva.excludedBundleIDs", nlohmann::json::array()) ==
                   nlohmann::json::array({"org.example.Editor", "XTerm"});
        },
        20.0))
        << settingsOf(*desktop).dump();

    // A second start brings the first one's status panel up and ends by itself.
    ASSERT_TRUE(desktop->key({"Escape"}));
    before = visibleWindows(*desktop, app.pid());
    ChildProcess second = desktop->launch({TOLVA_APP_BINARY}, "tolva-app-second", {{"QT_QPA_PLATFORM", "xcb"}});
    EXPECT_EQ(second.waitForExit(30.0), 0);
    EXPECT_TRUE(pollUntil([&] { return visibleWindows(*desktop, app.pid()).contains(panel); }, 20.0));

    // "結束 Tolva", the menu's last item, ends the program.
    ASSERT_TRUE(chooseMenuItem(*desktop, app.pid(), icon, 1));
    EXPECT_EQ(app.waitForExit(30.0), 0);
}

// Where no tray exists the status panel is the way in: it comes up at start, and again when the
// program is started a second time after it was closed.
TEST_F(TraySession, WithoutATrayThePanelComesUpAndASecondStartBringsItBack) {
    auto desktop = startDesktop({});
    ASSERT_TRUE(desktop);
    ChildProcess app = desktop->launch({TOLVA_APP_BINARY}, "tolva-app", {{"QT_QPA_PLATFORM", "xcb"}});
    const unsigned long panel = waitForNewWindow(*desktop, app.pid(), {}, 200);
    ASSERT_NE(panel, 0u) << "no status panel; see " << desktop->path("tolva-app.log");
    EXPECT_TRUE(saveScreenshot(*desktop, panel, "status-panel-no-tray.png"));
    ASSERT_TRUE(desktop->activate(panel));
    ASSERT_TRUE(desktop->key({"Escape"}));
    EXPECT_TRUE(pollUntil([&] { return !visibleWindows(*desktop, app.pid()).contains(panel); }, 20.0));

    ChildProcess second = desktop->launch({TOLVA_APP_BINARY}, "tolva-app-second", {{"QT_QPA_PLATFORM", "xcb"}});
    EXPECT_EQ(second.waitForExit(30.0), 0);
    EXPECT_TRUE(pollUntil([&] { return visibleWindows(*desktop, app.pid()).contains(panel); }, 20.0));
    // SIGTERM ends it as "結束 Tolva" would.
    EXPECT_EQ(app.stop(15, 20.0), 0);
}

TEST_F(TraySession, OnboardingExplainsAMissingExtension) {
    DesktopOptions options;
    options.xvfbArguments = {"-extension", "XTEST"};
    auto desktop = startDesktop(options);
    ASSERT_TRUE(desktop);
    ChildProcess app = desktop->launch({TOLVA_APP_BINARY}, "tolva-app", {{"QT_QPA_PLATFORM", "xcb"}});
    const unsigned long onboarding = waitForNewWindow(*desktop, app.pid(), {}, 300);
    ASSERT_NE(onboarding, 0u) << "no onboarding window; see " << desktop->path("tolva-app.log");
    EXPECT_TRUE(saveScreenshot(*desktop, onboarding, "onboarding-window.png"));

    // Only the onboarding is up (this display has no tray either); a second start brings up the
    // status panel. (Without XTEST nothing can be typed here.)
    EXPECT_EQ(visibleWindows(*desktop, app.pid()), std::set<unsigned long>{onboarding});
    ChildProcess second = desktop->launch({TOLVA_APP_BINARY}, "tolva-app-second", {{"QT_QPA_PLATFORM", "xcb"}});
    EXPECT_EQ(second.waitForExit(30.0), 0);
    const unsigned long panel = waitForNewWindow(*desktop, app.pid(), {onboarding}, 200);
    ASSERT_NE(panel, 0u);
    EXPECT_TRUE(saveScreenshot(*desktop, panel, "status-panel-not-ready.png"));
    EXPECT_EQ(app.stop(15, 20.0), 0);
}

// A conversion in a terminal undone from the status panel: the panel's undo brings the terminal
// back to the front and the typed keys are there again.
TEST_F(TraySession, UndoInThePanelGoesBackToTheConvertedTerminal) {
    auto desktop = startDesktop({});
    ASSERT_TRUE(desktop);
    ChildProcess app = desktop->launch({TOLVA_APP_BINARY}, "tolva-app", {{"QT_QPA_PLATFORM", "xcb"}});
    const unsigned long panel = waitForNewWindow(*desktop, app.pid(), {}, 200);
    ASSERT_NE(panel, 0u) << "no status panel; see " << desktop->path("tolva-app.log");
    ASSERT_TRUE(desktop->activate(panel));
    ASSERT_TRUE(desktop->key({"Escape"}));
    ASSERT_TRUE(pollUntil([&] { return !visibleWindows(*desktop, app.pid()).contains(panel); }, 20.0));

    // The terminal's program gets every byte at once, so what it holds can be read at any time.
    const std::string received = desktop->path("xterm.txt");
    ChildProcess xterm = desktop->launch({"xterm", "-fa", "Noto Sans Mono CJK TC", "-fs", "14", "-e", "sh", "-c",
                                          "stty raw -echo iutf8; exec cat > '" + received + "'"},
                                         "xterm");
    const unsigned long terminal = desktop->waitForWindowOf(xterm.pid());
    ASSERT_NE(terminal, 0u);
    ASSERT_TRUE(desktop->activate(terminal));
    ASSERT_TRUE(pollUntil([&] { return readFile(received).has_value(); }, 20.0));
    const auto holds = [&] { return shownText(readFile(received).value_or("")); };
    ASSERT_TRUE(desktop->type("su3cl3  ", 40));
    ASSERT_TRUE(pollUntil([&] { return holds() == "你好"; }, 20.0)) << holds();

    // A second start brings the panel back, its undo enabled; in it the keyboard starts at the
    // first switch: three more switches, "手動轉換", then "還原上一筆".
    ChildProcess second = desktop->launch({TOLVA_APP_BINARY}, "tolva-app-second", {{"QT_QPA_PLATFORM", "xcb"}});
    EXPECT_EQ(second.waitForExit(30.0), 0);
    ASSERT_TRUE(pollUntil([&] { return visibleWindows(*desktop, app.pid()).contains(panel); }, 20.0));
    ASSERT_TRUE(desktop->activate(panel));
    EXPECT_TRUE(saveScreenshot(*desktop, panel, "status-panel-undo.png"));
    ASSERT_TRUE(desktop->key({"Tab", "Tab", "Tab", "Tab", "Tab", "space"}, 80));
    EXPECT_TRUE(pollUntil([&] { return holds() == "su3cl3 "; }, 20.0)) << holds();
    EXPECT_EQ(desktop->activeWindow(), terminal);
    EXPECT_EQ(app.stop(15, 20.0), 0);
}
