#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

// `tolva simulate` as a user runs it: a script in, one line per print out.
namespace {

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SimulateCommand : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/tolva-simulate-test-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
    }
    void TearDown() override {
        for (const char* name : {"/script", "/out", "/err"}) std::remove((folder_ + name).c_str());
        rmdir(folder_.c_str());
    }

    // Runs the command with the script on standard input (or the given arguments).
    Run simulate(const std::string& script, const std::string& arguments = "") {
        {
            std::ofstream(folder_ + "/script", std::ios::binary) << script;
        }
        const std::string command = std::string(TOLVA_CLI_BINARY) + " simulate " + arguments + " < " + folder_ +
                                    "/script > " + folder_ + "/out 2> " + folder_ + "/err";
        Run run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = slurp(folder_ + "/out");
        run.err = slurp(folder_ + "/err");
        return run;
    }

    std::string folder_;
};

TEST_F(SimulateCommand, TheExampleScriptConvertsAndUndoes) {
    const Run run = simulate("", std::string(TOLVA_SOURCE_DIR) + "/examples/double_space.tolvasim");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "note \"space skip=first-space swallow=false buf=su3cl3 front=com.example.editor\"\n"
              "field com.example.editor \"你好\"\n"
              "log [\"00:00:00.000 space buf=\\\"su3cl3\\\" skip=first-space front=com.example.editor\","
              "\"00:00:00.000 space buf=\\\"su3cl3 \\\" ok -> 你好 front=com.example.editor\"]\n"
              "field com.example.editor \"su3cl3 \"\n"
              "monitor keys=9 converts=2 canUndo=false tap=true imeBlocked=false\n");
}

TEST_F(SimulateCommand, ReturnPauseMenuAndGuards) {
    const Run run = simulate(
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
    EXPECT_EQ(run.out,
              "field com.example.editor \"你好\\n\"\n"
              "field com.example.editor \"你好\\n你好\"\n"
              "log [\"00:00:00.750 pause buf=\\\"su3cl3\\\" ok -> 你好 front=com.example.editor\"]\n"
              "field com.example.editor \"你好\\nsu3cl3\"\n"
              "field com.example.chat \"su3cl3  \"\n"
              "log [\"00:00:00.750 space buf=\\\"\\\" skip=blocked front=com.example.chat\"]\n"
              "field com.example.chat \"su3cl3 \\\\ \"\n"
              "note \"ime-block code=51 — 請切到 ABC 英文鍵盤\"\n"
              "monitor keys=27 converts=3 canUndo=false tap=true imeBlocked=true\n");
}

TEST_F(SimulateCommand, StatusFileIsKeptInMemoryWithTheSimulatedClock) {
    const Run run = simulate("trust off\nwait 2\nprint status\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "status \"trusted=false\\ntap=true\\nlive=false\\nkeys=0\\nconverts=0\\nnote=\\npid=502\\n"
              "time=2025-01-01 00:00:02 +0000\\nevents=/tmp/tolva-events.log\\n--- recent ---\\n(empty)\"\n");
}

TEST_F(SimulateCommand, SettingsTakeAnyKindAndUnsetRestoresTheDefault) {
    const Run run = simulate(
        "set autoConvert 2\n"        // not a flag: the default (on) applies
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
    EXPECT_EQ(run.out,
              "field com.example.editor \"你好\"\n"
              "log [\"00:00:00.000 space buf=\\\"su3cl3 \\\" skip=auto-off front=com.example.editor\"]\n"
              "log [\"00:00:00.000 space buf=\\\"\\\" skip=blocked front=com.example.editor\"]\n"
              "field com.example.editor \"你好su3cl3    你好\"\n");
}

TEST_F(SimulateCommand, ErrorsNameTheLineAndStop) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"type a\nfly away\nprint field\n", "tolva simulate: line 2: unknown statement \"fly\"\n"},
        {"type 你\n", "tolva simulate: line 1: type: U+4F60 has no key on the US layout (use key CODE \"TEXT\")\n"},
        {"key 0 \"open\n", "tolva simulate: line 1: a quoted text is not closed or has a bad escape\n"},
        {"press space hyper\n", "tolva simulate: line 1: press: unknown modifier \"hyper\"\n"},
        {"secure maybe\n", "tolva simulate: line 1: secure takes on or off\n"},
        {"wait -1\n", "tolva simulate: line 1: wait takes a number of seconds\n"},
        {"print everything\n", "tolva simulate: line 1: print takes field [ID], note, log [N], status or monitor\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Run run = simulate(c.script);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(SimulateCommand, HelpAndUnreadableScript) {
    Run run = simulate("", "--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("print monitor         monitor keys=N"), std::string::npos);
    run = simulate("", folder_ + "/missing.tolvasim");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tolva simulate: cannot read " + folder_ + "/missing.tolvasim\n");
}

}  // namespace
