/*
 * Checks the text commands from outside: arguments or input lines go in, and output lines,
 * messages and the exit status are compared. Expected conversions come from su3cl3(), which asks
 * the program itself once, so most tests check how results are laid out and matched to inputs
 * instead of which characters the engine picks. A refused text still gives an empty output line,
 * which keeps results aligned with their inputs. One test starts the program by hand with pipes,
 * because it must look at the output while the input is still open.
 */
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // The static is filled on the first call and reused by later tests in the same process. The
    // last character cut off is the line feed that ends the result.
    static const std::string converted = [] {
        const TolvaRun run = run_tolva({"convert", "su3cl3"});
        return run.out.empty() ? std::string() : run.out.substr(0, run.out.size() - 1);
    }();
    return converted;
}

// Each run loads the engine, which takes a while: the cases are grouped per run.

TEST(TextCommands, ConvertArgumentsOneLineEach) {
    // An empty reference would let the later comparisons succeed on empty output, so this stops
    // the test first.
    ASSERT_FALSE(su3cl3().empty());
    // find_first_of looks for any single one of these characters, so not one typed key may be left
    // in the result.
    EXPECT_EQ(su3cl3().find_first_of("su3cl"), std::string::npos) << su3cl3();
    // The fourth text is the first byte of a two-byte UTF-8 sequence with nothing after it. It
    // makes the exit status 1, but the argument behind it must still be converted.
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
    // Arguments are counted from 1, so this is the empty text: it gives an empty line without
    // being an error.
    EXPECT_EQ(run.err.find("argument 2"), std::string::npos) << run.err;
}

TEST(TextCommands, StandardInputLinesOneLineEach) {
    // An empty line, an invalid line, a CRLF line and a last line without a line feed.
    const TolvaRun run = run_tolva({"convert"}, "su3cl3\n\nsu3\xff\nsu3cl3\r\nsu3cl3");
    EXPECT_EQ(run.status, 1);
    // Five input lines give five output lines: a result, two empty ones for the empty and the
    // invalid line, then two results. The carriage return is gone, and the last line gains the
    // line feed its input lacked.
    EXPECT_EQ(run.out, su3cl3() + "\n\n\n" + su3cl3() + "\n" + su3cl3() + "\n");
    EXPECT_NE(run.err.find("line 3"), std::string::npos) << run.err;
    EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
}

TEST(TextCommands, ReplacePrintsDashWithoutReplacement) {
    // "--" ends the options, so that dashed texts are texts.
    const TolvaRun run = run_tolva({"replace", "--", "su3cl3 ", "hello world", "", "-", "--help"});
    EXPECT_EQ(run.status, 0);
    // The space that ends the first text is not part of its replacement. The dash for the text "-"
    // means no replacement, like the others.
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
    // regex_match needs the whole line to fit, so a fourth field or trailing blanks would fail.
    const std::regex format(R"((\d\.\d{6})\t(\d+)\t(\d\.\d{6}))");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, format)) << line;
    // Eleven characters are the first number (8), a tab, one digit and a tab. The third field is
    // checked for its format alone.
    EXPECT_EQ(lines[0].substr(0, 11), "1.000000\t2\t");
    EXPECT_EQ(lines[1].substr(0, 11), "0.000000\t0\t");
    EXPECT_EQ(lines[2].substr(0, 11), "0.000000\t0\t");  // no key characters
}

TEST(TextCommands, HoldAnswersYesOrNo) {
    const TolvaRun run = run_tolva({"hold"}, "su3cl3\nhello\n\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out), (Lines{"yes", "no", "no"}));
}

TEST(TextCommands, TextsThatCannotBeTakenWholeAreRefused) {
    // A NUL would cut the text short; a line beyond 1 MiB is not even kept.
    const std::string long_line((1 << 20) + 1, 'a');
    // The length 16 must be given, since a string built from the bare literal would end at the
    // NUL: 6 keys, the NUL, 8 more characters and the line feed. Each long line is one byte over
    // the limit of 1048576, once ended by a line feed and once by CRLF.
    const TolvaRun run =
        run_tolva({"convert"}, std::string("su3cl3\0rm -rf /\n", 16) + long_line + "\n" + long_line + "\r\nsu3cl3\n");
    EXPECT_EQ(run.status, 1);
    // Three refused lines leave three empty ones, and reading goes on to convert the fourth.
    EXPECT_EQ(run.out, "\n\n\n" + su3cl3() + "\n");
    EXPECT_NE(run.err.find("line 1 holds a NUL character"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("line 2 is longer than 1048576 bytes"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("line 3 is longer than 1048576 bytes"), std::string::npos) << run.err;

    // replace, analyze and hold judge buffers of up to 2000 characters.
    for (const char* command : {"replace", "analyze", "hold"}) {
        // Tests both sides of the limit in one run: 2000 characters get an answer, 2001 get an
        // empty line. No regular answer is empty, so a refusal cannot be mistaken for a "-" or a
        // "no".
        const TolvaRun judged = run_tolva({command, std::string(2000, 'a'), std::string(2001, 'a')});
        EXPECT_EQ(judged.status, 1) << command;
        const Lines lines = lines_of(judged.out);
        ASSERT_EQ(lines.size(), 2u) << command;
        EXPECT_NE(lines[0], "") << command;
        EXPECT_EQ(lines[1], "") << command;
        EXPECT_NE(judged.err.find("argument 2 is longer than 2000 characters"), std::string::npos) << judged.err;
    }
}

TEST(TextCommands, ConvertTakesLongTextsInPieces) {
    // Each case: a long text and the pieces it is converted in.
    std::string spaced;
    for (int i = 0; i < 400; ++i) spaced += "su3cl3 ";
    std::string unbroken;
    for (int i = 0; i < 500; ++i) unbroken += "su3cl3";
    std::string chinese;
    for (int i = 0; i < 600; ++i) chinese += "中5j/";  // 4 characters, 6 bytes
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    // The cuts follow from a limit of 2000 characters. The spaced text repeats 7 characters, and
    // 285 × 7 = 1995 is the last end of a space within the limit. In the Chinese text, 499 repeats
    // make 1996 characters and 2994 bytes; the next 中 is character 1997 and takes 3 bytes, which
    // gives 2997.
    const Case cases[] = {
        {spaced, {spaced.substr(0, 1995), spaced.substr(1995)}},        // after the last space of 2000
        {unbroken, {unbroken.substr(0, 2000), unbroken.substr(2000)}},  // no break: 2000 characters
        {chinese, {chinese.substr(0, 2997), chinese.substr(2997)}},     // after the 中 at character 1997
    };
    for (const Case& c : cases) {
        const TolvaRun whole = run_tolva({"convert", c.text});
        std::vector<std::string> args{"convert"};
        args.insert(args.end(), c.pieces.begin(), c.pieces.end());
        const TolvaRun pieces = run_tolva(args);
        std::string joined;
        // The pieces come back one to a line, while the long text gives a single line, so they are
        // joined without separators before comparing.
        for (const std::string& line : lines_of(pieces.out)) joined += line;
        EXPECT_EQ(whole.status, 0);
        EXPECT_EQ(whole.out, joined + "\n") << c.text.substr(0, 20);
    }
}

TEST(TextCommands, EachResultIsWrittenBeforeTheNextLineIsRead) {
    int to_child[2];
    int from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        // The child must not keep the writing end of its own input, or it would never see the end
        // of that input and the waitpid below would not return.
        close(to_child[1]);
        close(from_child[0]);
        execl(TOLVA_CLI_BINARY, TOLVA_CLI_BINARY, "convert", static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit leaves without running the exit handlers and buffers
        // copied from the test process.
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    ASSERT_EQ(write(to_child[1], "su3cl3\n", 7), 7);
    // Standard input stays open: the result must come anyway.
    pollfd ready{from_child[0], POLLIN, 0};
    const int polled = poll(&ready, 1, 120000);
    std::string out(64, '\0');
    // Reads only when poll reported something; otherwise the read could block for good.
    const ssize_t got = polled == 1 ? read(from_child[0], out.data(), out.size()) : -1;
    // Closing the input lets the child finish. This and the waitpid stand before the assertions,
    // which return early and would otherwise leave the child and the pipes behind.
    close(to_child[1]);
    close(from_child[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(polled, 1) << "no result while the input stays open";
    ASSERT_GT(got, 0);
    EXPECT_EQ(out.substr(0, static_cast<std::size_t>(got)), su3cl3() + "\n");
}

TEST(TextCommands, HelpDescribesEachCommand) {
    for (const char* command : {"convert", "replace", "analyze", "hold", "session"}) {
        const TolvaRun run = run_tolva({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        // rfind with position 0 can match only at the start, so the usage line must come first.
        EXPECT_EQ(run.out.rfind(std::string("usage: tolva ") + command, 0), 0u) << run.out;
    }
    const TolvaRun overview = run_tolva({"--help"});
    for (const char* command : {"convert", "replace", "analyze", "hold", "session"}) {
        EXPECT_NE(overview.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    }
}

}  // namespace
}  // namespace tolva::cli_test
