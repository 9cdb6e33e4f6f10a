/*
 * Checks that starting at login is switched on and off through a desktop entry in an autostart
 * folder. The cases work on real files in a temporary folder: enabling writes the entry, disabling
 * removes it, and the enabled state is asked for in between. Quoting of the command line is
 * checked separately, straight on the function that builds the Exec value.
 */
#include "linux/xdg_autostart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "temp_folder_fixture.h"

namespace tolva::linux_host {
namespace {

// A missing file reads as an empty string, so the searches on the result fail instead of the read.
std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(XdgAutostartTest, EnableWritesTheEntryAndDisableRemovesIt) {
    TempFolder temp;
    const std::string folder = temp.file("config/autostart");  // created on demand
    XdgAutostart autostart(folder, {"tolva", "Tolva", {"/usr/bin/tolva", "run"}, "tolva"});
    EXPECT_FALSE(autostart.isEnabled());
    EXPECT_TRUE(autostart.disable().succeeded());  // nothing to remove is no error

    ASSERT_TRUE(autostart.enable().succeeded());
    EXPECT_TRUE(autostart.isEnabled());
    EXPECT_EQ(autostart.path(), folder + "/tolva.desktop");
    const std::string text = contents(autostart.path());
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\nName=Tolva\n"), std::string::npos) << text;
    // The leading newline ties the key to the start of a line; without it, Exec= would also match
    // inside TryExec=.
    EXPECT_NE(text.find("\nExec=/usr/bin/tolva run\n"), std::string::npos) << text;
    // TryExec names the program alone, without the argument run.
    EXPECT_NE(text.find("\nTryExec=/usr/bin/tolva\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nTerminal=false\n"), std::string::npos) << text;

    ASSERT_TRUE(autostart.disable().succeeded());
    EXPECT_FALSE(autostart.isEnabled());
}

TEST(XdgAutostartTest, AHiddenEntryCountsAsDisabled) {
    TempFolder temp;
    XdgAutostart autostart(temp.path(), {"tolva", "Tolva", {"/usr/bin/tolva"}, "tolva"});
    // The file is there but still counts as off, so the state depends on the entry's content and
    // not just on its existence.
    writeText(autostart.path(), "[Desktop Entry]\nType=Application\nExec=/usr/bin/tolva\nHidden=true\n");
    EXPECT_FALSE(autostart.isEnabled());
}

TEST(XdgAutostartTest, ExecValuesQuoteWhatAShellOrAFieldCodeWouldRead) {
    struct Case {
        std::vector<std::string> command;
        std::string exec;
    };
    // Two layers of escaping add up. Inside double quotes a quote, dollar, backtick or backslash
    // gets a backslash, and the entry format then doubles each backslash: a"b becomes a\"b and
    // then a\\"b, while a single backslash ends up as four. A percent sign is doubled without
    // needing quotes, and an empty argument must stay visible as "".
    const Case cases[] = {
        {{"/usr/bin/tolva", "run"}, "/usr/bin/tolva run"},
        {{"/opt/my apps/tolva"}, "\"/opt/my apps/tolva\""},
        {{"/opt/100%/tolva"}, "/opt/100%%/tolva"},
        {{"/opt/a\"b/tolva"}, "\"/opt/a\\\\\"b/tolva\""},
        {{"/opt/$HOME/t`x`"}, "\"/opt/\\\\$HOME/t\\\\`x\\\\`\""},
        {{"/opt/back\\slash"}, "\"/opt/back\\\\\\\\slash\""},
        {{"/usr/bin/tolva", ""}, "/usr/bin/tolva \"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(XdgAutostart::execValue(c.command), c.exec) << c.command[0];
}

TEST(XdgAutostartTest, EnablingWithoutAnAbsoluteProgramPathFails) {
    TempFolder temp;
    XdgAutostart autostart(temp.path(), {"tolva", "Tolva", {"tolva"}, "tolva"});
    const auto change = autostart.enable();
    EXPECT_FALSE(change.succeeded());
    EXPECT_FALSE(autostart.isEnabled());
}

}  // namespace
}  // namespace tolva::linux_host
