/*
 * Feeds scripts to the session command and checks the line it prints for each key event, which
 * begins with the number of the script line that caused it. Numbering counts comments and blank
 * lines too. Because a run is slow, one script walks through several situations, and the checks
 * then pick output lines by index. Time moves only through the script's own statements, so the
 * pause cases need no real waiting.
 */
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_tolva.h"

namespace tolva::cli_test {
namespace {

using Lines = std::vector<std::string>;

// Each run loads the engine, which takes a while: the cases are grouped per run.

TEST(SessionCommand, DoubleSpaceAndUndo) {
    const TolvaRun run = run_tolva({"session"},
                                   "# the README example\n"
                                   "type su3cl3\n"
                                   "\n"
                                   "space\n"
                                   "space\n"
                                   "undo\n"
                                   "undo\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Lines lines = lines_of(run.out);
    // The type statement gives one line per character, six here, and the two spaces and two undos
    // add four. The comment and the blank line print nothing.
    ASSERT_EQ(lines.size(), 10u) << run.out;
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(lines[i], "2 text pass");
    EXPECT_EQ(lines[6], "4 space pass");
    std::smatch converted;
    // The pattern contains )" itself, so the raw string needs its own delimiter. delete=7 covers
    // the six keys and the first space; the second space is swallowed.
    ASSERT_TRUE(std::regex_match(lines[7], converted,
                                 std::regex(R"re(5 space swallow delete=7 insert="([^"]+)" original="su3cl3 ")re")))
        << lines[7];
    const std::string chinese = converted[1];
    EXPECT_EQ(chinese.find_first_of("su3cl"), std::string::npos) << chinese;
    // Undo is the mirror image: it deletes the two converted characters and puts back the seven
    // typed ones.
    EXPECT_EQ(lines[8], "6 undo swallow delete=2 insert=\"su3cl3 \" original=\"" + chinese + "\"");
    // With nothing left to undo the key is still swallowed, but no edit follows.
    EXPECT_EQ(lines[9], "7 undo swallow");
}

TEST(SessionCommand, ClockAndSettingsComeFromTheScript) {
    const TolvaRun run = run_tolva({"session", "--state"},
                                   "pause 1.5\n"
                                   "at 10\n"
                                   "text su3cl3\n"
                                   "wait 1.25\n"
                                   "tick\n"
                                   "wait 0.25\n"
                                   "tick\n"
                                   "auto off\n"
                                   "type ab  \n"
                                   "accepts off\n"
                                   "backspace\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const Lines lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 8u) << run.out;
    EXPECT_EQ(lines[0], "3 text pass buffer=\"su3cl3\" undo=no");
    EXPECT_EQ(lines[1], "5 tick pass buffer=\"su3cl3\" undo=no");  // 1.25 s: too early
    // By now 1.25 + 0.25 = 1.5 seconds have passed, exactly the pause, and that is enough. These
    // values are exact in binary, so the limit is hit without rounding. delete=6 because no space
    // was typed. rfind from position 0 tests for a prefix.
    EXPECT_EQ(lines[2].rfind("7 tick pass delete=6 insert=", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("buffer=\"\" undo=yes"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[6], "9 space pass buffer=\"ab  \" undo=no");  // auto off: two spaces stay
    // With accepts off, backspace empties the whole buffer instead of removing one character.
    EXPECT_EQ(lines[7], "11 backspace pass buffer=\"\" undo=no");
}

TEST(SessionCommand, TextIsTakenVerbatimAndQuoted) {
    // Only the first space after the word text separates; the second belongs to the text. The
    // whole text is a single event, unlike type.
    const TolvaRun run = run_tolva({"session", "--state"}, "text  a\"b\\c\td\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 text pass buffer=\" a\\\"b\\\\c\\td\" undo=no\n");
}

TEST(SessionCommand, BadLinesAreReportedAndTheRestStillRuns) {
    // The explicit length of 9 keeps the NUL and what follows it; building the string from the
    // bare literal would stop at "text c".
    const TolvaRun run = run_tolva({"session", "--state"},
                                   "text a\n"
                                   "jump\n"
                                   "wait soon\n"
                                   "text \xff\n"
                                   "auto maybe\n"
                                   "space now\n" +
                                       std::string("text c\0d\n", 9) +  // the session would see only "c"
                                       "wait 1e308\n"
                                       "wait 1e308\n"  // each is finite, the clock would not be
                                       "text b\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines_of(run.out), (Lines{"1 text pass buffer=\"a\" undo=no", "", "", "", "", "", "", "",
                                        "10 text pass buffer=\"ab\" undo=no"}));
    EXPECT_NE(run.err.find("line 7: holds a NUL character"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("line 8"), std::string::npos) << run.err;
    for (const char* line : {"line 2", "line 3", "line 4", "line 5", "line 6", "line 9"}) {
        EXPECT_NE(run.err.find(line), std::string::npos) << line << " in " << run.err;
    }
}

TEST(SessionCommand, ReadsAScriptFile) {
    const std::string path = temporary_file("text x\nboundary\n");
    const TolvaRun run = run_tolva({"session", path});
    std::remove(path.c_str());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out), (Lines{"1 text pass", "2 boundary pass"}));

    const TolvaRun missing = run_tolva({"session", "/nonexistent/script"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/nonexistent/script"), std::string::npos);
}

}  // namespace
}  // namespace tolva::cli_test
