#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_tolva.h"

namespace tolva::cli_test {
namespace {

using Lines = std::vector<std::string>;

// The engine's conversion of su3cl3, asked once.
const std::string& su3cl3() {
    static const std::string converted = [] {
        const TolvaRun run = run_tolva({"convert", "su3cl3"});
        return run.out.empty() ? std::string() : run.out.substr(0, run.out.size() - 1);
    }();
    return converted;
}

// Each run loads the engine, which takes a while: the cases are grouped per run.

TEST(TextCommands, ConvertArgumentsOneLineEach) {
    ASSERT_FALSE(su3cl3().empty());
    EXPECT_EQ(su3cl3().find_first_of("su3cl"), std::string::npos) << su3cl3();
    const TolvaRun run = run_tolva({"convert", "su3cl3", "", "su3cl3\nsu3cl3", "\xc3", "su3cl3"});
    EXPECT_EQ(run.status, 1);
    const Lines lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;  // a line break inside a result stays on its line
    EXPECT_EQ(lines[0], su3cl3());
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[3], "");  // invalid UTF-8
    EXPECT_EQ(lines[4], su3cl3());
    EXPECT_NE(run.err.find("argument 4"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("UTF-8"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("argument 2"), std::string::npos) << run.err;
}

TEST(TextCommands, StandardInputLinesOneLineEach) {
    // An empty line, an invalid line, a CRLF line and a last line without a line feed.
    const TolvaRun run = run_tolva({"convert"}, "su3cl3\n\nsu3\xff\nsu3cl3\r\nsu3cl3");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, su3cl3() + "\n\n\n" + su3cl3() + "\n" + su3cl3() + "\n");
    EXPECT_NE(run.err.find("line 3"), std::string::npos) << run.err;
    EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
}

TEST(TextCommands, ReplacePrintsDashWithoutReplacement) {
    // "--" ends the options, so that dashed texts are texts.
    const TolvaRun run = run_tolva({"replace", "--", "su3cl3 ", "hello world", "", "-", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out), (Lines{su3cl3(), "-", "-", "-", "-"}));

    std::string many;
    for (int i = 0; i < 2000; ++i) many += i % 2 == 0 ? "su3cl3\n" : "hello\n";
    const TolvaRun piped = run_tolva({"replace"}, many);
    EXPECT_EQ(piped.status, 0);
    const Lines lines = lines_of(piped.out);
    ASSERT_EQ(lines.size(), 2000u);
    EXPECT_EQ(lines[1998], su3cl3());
    EXPECT_EQ(lines[1999], "-");
}

TEST(TextCommands, AnalyzePrintsThreeTabSeparatedFields) {
    const TolvaRun run = run_tolva({"analyze", "su3cl3", "", "中文"});
    EXPECT_EQ(run.status, 0);
    const Lines lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 3u);
    const std::regex format(R"((\d\.\d{6})\t(\d+)\t(\d\.\d{6}))");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, format)) << line;
    EXPECT_EQ(lines[0].substr(0, 11), "1.000000\t2\t");
    EXPECT_EQ(lines[1].substr(0, 11), "0.000000\t0\t");
    EXPECT_EQ(lines[2].substr(0, 11), "0.000000\t0\t");  // no key characters
}

TEST(TextCommands, HoldAnswersYesOrNo) {
    const TolvaRun run = run_tolva({"hold"}, "su3cl3\nhello\n\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out), (Lines{"yes", "no", "no"}));
}

TEST(TextCommands, HelpDescribesEachCommand) {
    for (const char* command : {"convert", "replace", "analyze", "hold", "session"}) {
        const TolvaRun run = run_tolva({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_EQ(run.out.rfind(std::string("usage: tolva ") + command, 0), 0u) << run.out;
    }
    const TolvaRun overview = run_tolva({"--help"});
    for (const char* command : {"convert", "replace", "analyze", "hold", "session"}) {
        EXPECT_NE(overview.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    }
}

}  // namespace
}  // namespace tolva::cli_test
