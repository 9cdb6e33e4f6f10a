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

TEST(TextCommands, ConvertArgumentsOneLineEach) {
    ASSERT_FALSE(su3cl3().empty());
    EXPECT_EQ(su3cl3().find_first_of("su3cl"), std::string::npos) << su3cl3();
    const TolvaRun run = run_tolva({"convert", "su3cl3", "", "su3cl3"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(lines_of(run.out), (Lines{su3cl3(), "", su3cl3()}));
}

TEST(TextCommands, StandardInputLinesOneLineEach) {
    // Empty lines, a CRLF line and a last line without a line feed.
    const TolvaRun run = run_tolva({"convert"}, "su3cl3\n\nsu3cl3\r\nsu3cl3");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, su3cl3() + "\n\n" + su3cl3() + "\n" + su3cl3() + "\n");

    std::string many;
    for (int i = 0; i < 2000; ++i) many += i % 2 == 0 ? "su3cl3\n" : "hello\n";
    const TolvaRun replaced = run_tolva({"replace"}, many);
    const Lines lines = lines_of(replaced.out);
    ASSERT_EQ(lines.size(), 2000u);
    EXPECT_EQ(lines[1998], su3cl3());
    EXPECT_EQ(lines[1999], "-");
}

TEST(TextCommands, InvalidUtf8GivesAnEmptyLineAMessageAndFailure) {
    const TolvaRun from_stdin = run_tolva({"convert"}, "su3cl3\nsu3\xff\nsu3cl3\n");
    EXPECT_EQ(from_stdin.status, 1);
    EXPECT_EQ(lines_of(from_stdin.out), (Lines{su3cl3(), "", su3cl3()}));
    EXPECT_NE(from_stdin.err.find("line 2"), std::string::npos) << from_stdin.err;
    EXPECT_NE(from_stdin.err.find("UTF-8"), std::string::npos) << from_stdin.err;

    const TolvaRun from_args = run_tolva({"hold", "su3cl3", "\xc3", "hello"});
    EXPECT_EQ(from_args.status, 1);
    EXPECT_EQ(lines_of(from_args.out), (Lines{"yes", "", "no"}));
    EXPECT_NE(from_args.err.find("argument 2"), std::string::npos) << from_args.err;
}

TEST(TextCommands, ReplacePrintsDashWithoutReplacement) {
    const TolvaRun run = run_tolva({"replace", "su3cl3 ", "hello world", "", "-"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out), (Lines{su3cl3(), "-", "-", "-"}));
}

TEST(TextCommands, AnalyzePrintsThreeTabSeparatedFields) {
    const TolvaRun run = run_tolva({"analyze", "su3cl3", "", "中文"});
    EXPECT_EQ(run.status, 0);
    const Lines lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 3u);
    const std::regex format(R"((\d\.\d{6})\t(\d+)\t(\d\.\d{6}))");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, format)) << line;
    EXPECT_EQ(lines[0].substr(0, 11), "1.000000\t2\t");
    EXPECT_EQ(lines[2].substr(0, 11), "0.000000\t0\t");  // no key characters
}

TEST(TextCommands, HoldAnswersYesOrNo) {
    const TolvaRun run = run_tolva({"hold"}, "su3cl3\nhello\n\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out), (Lines{"yes", "no", "no"}));
}

TEST(TextCommands, DoubleDashLetsATextStartWithADash) {
    const TolvaRun run = run_tolva({"replace", "--", "--help", "-v"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out), (Lines{"-", "-"}));
}

TEST(TextCommands, ResultsStayOnOneLine) {
    const TolvaRun run = run_tolva({"convert", "su3cl3\nsu3cl3"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out).size(), 1u) << run.out;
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
