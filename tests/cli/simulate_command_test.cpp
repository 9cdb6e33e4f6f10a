/*
 * Runs whole scripts through the simulate command and compares the printed state with exact text.
 * A script types into simulated applications, changes settings and moves a simulated clock, and
 * its print statements give the only output on success. State carries over from one statement to
 * the next, so an expected line depends on what came before it. The first bad statement ends the
 * run, unlike in the session command.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "run_tolva.h"

// `tolva simulate` as a user runs it: a script in, one line per print out.
namespace {

using tolva::cli_test::run_tolva;
using tolva::cli_test::TolvaRun;

// The script goes in on standard input; extra arguments, such as a script path or --help, follow
// the subcommand.
TolvaRun simulate(const std::string& script, std::initializer_list<std::string> arguments = {}) {
    std::vector<std::string> args = {"simulate"};
    for (const std::string& argument : arguments) args.push_back(argument);
    return run_tolva(args, script);
}

TEST(SimulateCommand, TheExampleScriptConvertsAndUndoes) {
    const TolvaRun run = simulate("", {std::string(TOLVA_SOURCE_DIR) + "/examples/double_space.tolvasim"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The monitor line counts an undo as a conversion too: one conversion and its undo give
    // converts=2.
    EXPECT_EQ(run.out,
              "note \"space skip=first-space swallow=false buf=su3cl3 front=com.example.editor\"\n"
              "field com.example.editor \"你好\"\n"
              "log [\"00:00:00.000 space buf=\\\"su3cl3\\\" skip=first-space front=com.example.editor\","
              "\"00:00:00.000 space buf=\\\"su3cl3 \\\" ok -> 你好 front=com.example.editor\"]\n"
              "field com.example.editor \"su3cl3 \"\n"
              "monitor keys=9 converts=2 canUndo=false tap=true imeBlocked=false\n");
}

TEST(SimulateCommand, ReturnPauseMenuAndGuards) {
    // The waits use the default pause of 0.7 seconds, so 0.75 is long enough. Later on, left puts
    // the caret between the two trailing spaces, which is why the backslash lands there and not at
    // the end.
    const TolvaRun run = simulate(
        "# a comment, then a blank line\n"
        "\n"
        "type su3cl3\n"
        "press return\n"
        "print field\n"
        "set pauseOnIdle on\n"
        "type su3cl3\n"
        "wait 0.75\n"
        "print field\n"
        "print log 1\n"
        "menu undo\n"
        "print field\n"
        "app com.example.chat Chat\n"
        "exclude add com.example.chat\n"
        "type \"su3cl3  \"\n"
        "print field com.example.chat\n"
        "print log 1\n"
        "exclude remove com.example.chat\n"
        "press left\n"
        "press \"\\\\\"\n"
        "print field\n"
        "ime on\n"
        "press delete\n"
        "print note\n"
        "print monitor\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // keys=24 adds up as 6 typed, return, 6 more, 8 in the excluded application, then left,
    // backslash and delete. The undo from the menu is no key, but it brings converts to 3 after
    // the conversions by return and by pause. The excluded application's log entry has an empty
    // buffer, so its text was not collected.
    EXPECT_EQ(run.out,
              "field com.example.editor \"你好\\n\"\n"
              "field com.example.editor \"你好\\n你好\"\n"
              "log [\"00:00:00.750 pause buf=\\\"su3cl3\\\" ok -> 你好 front=com.example.editor\"]\n"
              "field com.example.editor \"你好\\nsu3cl3\"\n"
              "field com.example.chat \"su3cl3  \"\n"
              "log [\"00:00:00.750 space buf=\\\"\\\" skip=blocked front=com.example.chat\"]\n"
              "field com.example.chat \"su3cl3 \\\\ \"\n"
              "note \"ime-block code=51 — 請切到 ABC 英文鍵盤\"\n"
              "monitor keys=24 converts=3 canUndo=false tap=true imeBlocked=true\n");
}

// The file is rewritten only when more than its time changes: its time is that of the last change.
TEST(SimulateCommand, StatusFileIsKeptInMemoryWithTheSimulatedClock) {
    const TolvaRun run = simulate("trust off\nwait 2\nprint status\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // The time is still 00:00:00 after a wait of 2 seconds, because nothing but the time would
    // have changed since trust went off.
    EXPECT_EQ(run.out,
              "status \"trusted=false\\ntap=true\\nlive=false\\nkeys=0\\nconverts=0\\nnote=\\npid=502\\n"
              "time=2025-01-01 00:00:00 +0000\\nevents=/tmp/tolva-events.log\\n--- recent ---\\n(empty)\"\n");
}

TEST(SimulateCommand, SettingsTakeAnyKindAndUnsetRestoresTheDefault) {
    // Keys work with and without the tolva. prefix here. A set without values empties the
    // exclusion list, which lets the last line convert again.
    const TolvaRun run = simulate(
        "set autoConvert 2\n"  // not a flag: the default (on) applies
        "type \"su3cl3  \"\n"
        "print field\n"
        "set tolva.autoConvert off\n"
        "type \"su3cl3  \"\n"
        "print log 1\n"
        "unset autoConvert\n"
        "set excludedBundleIDs com.example.editor other\n"
        "type \"  \"\n"
        "print log 1\n"
        "set excludedBundleIDs\n"
        "type \"su3cl3  \"\n"
        "print field\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // The final field is the sum of the steps: the first conversion, su3cl3 with two spaces left
    // alone while conversion was off, two more spaces while the editor was excluded, and the
    // second conversion. That makes four spaces in the middle.
    EXPECT_EQ(run.out,
              "field com.example.editor \"你好\"\n"
              "log [\"00:00:00.000 space buf=\\\"su3cl3 \\\" skip=auto-off front=com.example.editor\"]\n"
              "log [\"00:00:00.000 space buf=\\\"\\\" skip=blocked front=com.example.editor\"]\n"
              "field com.example.editor \"你好su3cl3    你好\"\n");
}

TEST(SimulateCommand, ErrorsNameTheLineAndStop) {
    struct Case {
        const char* script;
        const char* message;
    };
    // The first script has a valid print after the bad line; empty output shows that it never ran.
    // Messages are compared in full, so their wording is fixed by these cases.
    const Case cases[] = {
        {"type a\nfly away\nprint field\n", "tolva simulate: line 2: unknown statement \"fly\"\n"},
        {"type 你\n", "tolva simulate: line 1: type: U+4F60 has no key on the US layout (use key CODE \"TEXT\")\n"},
        {"key 0 \"open\n", "tolva simulate: line 1: a quoted text is not closed or has a bad escape\n"},
        {"press space hyper\n", "tolva simulate: line 1: press: unknown modifier \"hyper\"\n"},
        {"secure maybe\n", "tolva simulate: line 1: secure takes on or off\n"},
        {"wait -1\n", "tolva simulate: line 1: wait takes a number of seconds\n"},
        {"print everything\n",
         "tolva simulate: line 1: print takes field [ID], note, log [N], status, monitor, source, selections "
         "or switcher\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const TolvaRun run = simulate(c.script);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
}

TEST(SimulateCommand, HelpAndUnreadableScript) {
    TolvaRun run = simulate("", {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("print monitor         monitor keys=N"), std::string::npos);
    run = simulate("", {"/nonexistent/missing.tolvasim"});
    // A script that cannot be read gives 2, while a mistake inside a script gives 1.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tolva simulate: cannot read /nonexistent/missing.tolvasim\n");
}

}  // namespace
