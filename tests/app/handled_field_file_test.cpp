/*
 * Checks the small text file in which an input module says whether it handles the focused field.
 * Publishing writes the pid, the focus and the program, reading gives back whatever parses, and
 * the question asked on each key also demands focus and a living process. The tests play both
 * sides themselves, with their own pid for a living module and that of a finished child for a dead
 * one.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/temp_folder_fixture.h"
#include "linux/handled_field_file.h"
#include "linux/private_files.h"

namespace {

using tolva::linux_host::HandledField;
using tolva::linux_host::HandledFieldFile;

// The id of a process that has certainly ended.
long endedProcessId() {
    // The child leaves through _exit, so it runs no exit handlers and flushes no buffers inherited
    // from the test program.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    // Waiting reaps the child. Until then it would be a zombie whose pid still exists, and a check
    // for a living process would find it.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

class HandledFieldFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Must stay below folder: members are initialised in order of declaration, and the path comes
    // from it.
    HandledFieldFile file{folder.file("tolva-fcitx5-field"), std::make_shared<tolva::linux_host::PosixPrivateFiles>()};
};

TEST_F(HandledFieldFileTest, PublishedFieldReadsBackAndStandsForALiveModule) {
    const HandledField field{::getpid(), true, "gtk_text"};
    ASSERT_TRUE(file.publish(field));
    EXPECT_EQ(readText(file.path()), "pid=" + std::to_string(::getpid()) + "\nfocused=true\nprogram=gtk_text\n");
    EXPECT_EQ(permissionsOf(file.path()), 0600u);
    EXPECT_EQ(file.read(), field);
    EXPECT_TRUE(file.moduleHandlesFocusedField());

    // The process lives but has no focus, which is enough for a no. An empty program is accepted.
    ASSERT_TRUE(file.publish({::getpid(), false, ""}));
    EXPECT_FALSE(file.moduleHandlesFocusedField());

    file.withdraw();
    EXPECT_EQ(file.read(), std::nullopt);
    EXPECT_FALSE(file.moduleHandlesFocusedField());
}

TEST_F(HandledFieldFileTest, EveryReplacementByTheModuleIsSeenAtTheNextKey) {
    // The module's process replaces the file; the monitor asks on every key, right after.
    HandledFieldFile module(file.path(), std::make_shared<tolva::linux_host::PosixPrivateFiles>());
    // Focus flips in each round, true for even i and false for odd, so an answer kept from the
    // round before would be wrong.
    for (int i = 0; i < 20; ++i) {
        const bool focused = i % 2 == 0;
        ASSERT_TRUE(module.publish({::getpid(), focused, "gtk_text"}));
        EXPECT_EQ(file.moduleHandlesFocusedField(), focused) << i;
        EXPECT_EQ(file.moduleHandlesFocusedField(), focused) << i;  // answered again without a change
    }
    ASSERT_TRUE(module.publish({endedProcessId(), true, "gtk_text"}));
    EXPECT_FALSE(file.moduleHandlesFocusedField());
    module.withdraw();
    EXPECT_FALSE(file.moduleHandlesFocusedField());
}

TEST_F(HandledFieldFileTest, FileOfAModuleThatDiedIsIgnored) {
    ASSERT_TRUE(file.publish({endedProcessId(), true, "xterm"}));
    // read does not judge the process, so the record is still returned; only the question about
    // the focused field turns it down.
    ASSERT_TRUE(file.read().has_value());
    EXPECT_FALSE(file.moduleHandlesFocusedField());
}

TEST_F(HandledFieldFileTest, ParseNeedsPidAndFocusAndKeepsOneLinePrograms) {
    struct Case {
        std::string contents;
        std::optional<HandledField> expected;
    };
    // Keys may come in any order and the last newline may be missing. A value starts after the
    // first equals sign, so program=a=b gives a=b. The program is optional, but the pid must be a
    // number to its end and the focus exactly true or false.
    const Case cases[] = {
        {"pid=12\nfocused=true\nprogram=qt_text\n", HandledField{12, true, "qt_text"}},
        {"program=a=b\nfocused=false\npid=7", HandledField{7, false, "a=b"}},
        {"pid=12\nfocused=true\n", HandledField{12, true, ""}},
        {"pid=12\nprogram=x\n", std::nullopt},
        {"pid=12x\nfocused=true\n", std::nullopt},
        {"pid=12\nfocused=yes\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(HandledFieldFile::parse(c.contents), c.expected) << c.contents;

    // Written as it is, the line break would add a second focused line to the file, so the round
    // trip has to give a space in its place.
    const HandledField multiline{3, true, "evil\nfocused=false"};
    EXPECT_EQ(HandledFieldFile::parse(HandledFieldFile::format(multiline)),
              (HandledField{3, true, "evil focused=false"}));
}

TEST_F(HandledFieldFileTest, PathIsInTheRuntimeFolderOnlyWhenItIsAbsolute) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied before the first setenv, which may make the pointer from getenv invalid.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(HandledFieldFile::defaultPath(), "/run/user/1000/tolva-fcitx5-field");
    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(HandledFieldFile::defaultPath(), std::nullopt);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(HandledFieldFile::defaultPath(), std::nullopt);
    // If the variable was not set before, the unsetenv above has already restored that state.
    if (previous) ::setenv("XDG_RUNTIME_DIR", previous->c_str(), 1);
}

}  // namespace
