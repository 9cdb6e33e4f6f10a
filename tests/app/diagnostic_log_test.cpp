/*
 * Checks how typing decisions become log lines, how the latest lines are kept in a ring in memory,
 * and how they reach the events file. The log is one shared state behind free functions, so the
 * fixture resets it around every test, and useFiles() gives it a folder, file operations and a
 * fixed time stamp. Formatting, ring and deferred writing run without a disk; trimming by size,
 * permissions, links and foreign owners use real files in a temporary folder. Two rules run
 * through the tests: a file that cannot be written never costs the ring its line, and a file that
 * must not be touched stays as it was.
 */
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/diagnostics/diagnostic_log.h"
#include "app/diagnostics/status_file.h"
#include "app/temp_folder_fixture.h"
#include "linux/private_files.h"
#include "sim/memory_private_files.h"

namespace {

namespace DiagnosticLog = tolva::app::DiagnosticLog;

std::string repeat(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Every test starts from a clean log with a fixed time stamp and, unless it sets its own, no files.
class DiagnosticLogTest : public ::testing::Test {
protected:
    // Resets on both sides, since the log outlives a test object: lines, files or callbacks left
    // over would change the results of the next test.
    void SetUp() override { DiagnosticLog::reset(); }
    void TearDown() override { DiagnosticLog::reset(); }

    // `files` may be null, which leaves a log with the ring alone. The fixed stamp lets tests
    // compare whole lines.
    void useFiles(std::shared_ptr<tolva::platform::PrivateFiles> files, std::string folder) {
        DiagnosticLog::Setup setup;
        setup.files = std::move(files);
        setup.folder = std::move(folder);
        setup.stamp = [] { return std::string("12:34:56.789"); };
        DiagnosticLog::configure(std::move(setup));
    }
};

TEST_F(DiagnosticLogTest, QuotesTheBuffer) {
    // The limit is 80 characters, counted after escaping. Longer text keeps its first 80, then
    // gets an ellipsis and, outside the quotes, the full escaped length: 180 letters give 80 of
    // them and `(len=180)`.
    struct Case {
        const char* name;
        std::string buf;
        std::string quoted;
    };
    const Case cases[] = {
        {"empty", "", "\"\""},
        {"plain", "su3cl3 ", "\"su3cl3 \""},
        {"80 characters whole", repeat("a", 80), "\"" + repeat("a", 80) + "\""},
        {"81 characters cut", repeat("a", 81), "\"" + repeat("a", 80) + "…\"(len=81)"},
        {"line feed", "a\nb", "\"a\\nb\""},
        {"carriage return", "a\r\nb", "\"a\\r\\nb\""},
        // The escape's two characters count: 79 letters and a line feed make 81 escaped characters.
        {"escape counts twice", repeat("a", 79) + "\n", "\"" + repeat("a", 79) + "\\…\"(len=81)"},
        // Characters are Unicode scalar values, never bytes: the cut keeps whole characters.
        {"80 ideographs whole", repeat("中", 80), "\"" + repeat("中", 80) + "\""},
        {"81 ideographs cut", repeat("中", 81), "\"" + repeat("中", 80) + "…\"(len=81)"},
        {"long length", repeat("b", 180), "\"" + repeat("b", 80) + "…\"(len=180)"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, as all rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiagnosticLog::quoteBuffer(c.buf), c.quoted);
    }
}

TEST_F(DiagnosticLogTest, LineFormat) {
    EXPECT_EQ(DiagnosticLog::formatLine("08:15:00.250", "space", "su3cl3 ", "ok -> 你好", "com.apple.TextEdit"),
              "08:15:00.250 space buf=\"su3cl3 \" ok -> 你好 front=com.apple.TextEdit");
    // An empty buffer still gets its quotes, and a missing application is written as a question
    // mark, so every line has the same fields.
    EXPECT_EQ(DiagnosticLog::formatLine("08:15:00.250", "return", "", "skip=empty", std::nullopt),
              "08:15:00.250 return buf=\"\" skip=empty front=?");
    // A decision stays one line even when the converted text carries a line break.
    EXPECT_EQ(DiagnosticLog::formatLine("08:15:00.250", "hotkey", "a\nb", "ok -> 甲\n乙", "x\ny"),
              "08:15:00.250 hotkey buf=\"a\\nb\" ok -> 甲\\n乙 front=x\\ny");
}

TEST_F(DiagnosticLogTest, HiddenTypedTextLeavesOnlyItsLength) {
    using DiagnosticLog::TypedText;
    // Seven counts the trailing space: six visible characters and one blank. The outcome and the
    // application are written as usual.
    EXPECT_EQ(DiagnosticLog::formatLine("08:15:00.250", "space", "su3cl3 ", "ok -> 你好", "XTerm", TypedText::hidden),
              "08:15:00.250 space len=7 ok -> 你好 front=XTerm");
    EXPECT_EQ(DiagnosticLog::formatLine("08:15:00.250", "pause", "hunter2", "skip=latin-account", std::nullopt,
                                        TypedText::hidden),
              "08:15:00.250 pause len=7 skip=latin-account front=?");
}

TEST_F(DiagnosticLogTest, StampIsLocalTimeWithMilliseconds) {
    const char* previous = ::getenv("TZ");
    // Copies the value, because the pointer from getenv() may no longer hold the old text once
    // setenv() has run.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 2023-11-14 22:13:20 UTC.
    const auto base = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    EXPECT_EQ(DiagnosticLog::formatStamp(base + std::chrono::milliseconds(123)), "22:13:20.123");
    // The fraction is cut, not rounded: 999999 microseconds give .999, where rounding would carry
    // into 22:13:21.
    EXPECT_EQ(DiagnosticLog::formatStamp(base + std::chrono::microseconds(999999)), "22:13:20.999");
    // Two hours more cross midnight, so the hour wraps to 00, and 7 milliseconds are padded to
    // three digits.
    EXPECT_EQ(DiagnosticLog::formatStamp(base + std::chrono::hours(2) + std::chrono::milliseconds(7)), "00:13:20.007");
    ::setenv("TZ", "Asia/Taipei", 1);
    ::tzset();
    // Taipei is eight hours ahead of UTC, so 22:13:20 becomes 06:13:20 of the next day.
    EXPECT_EQ(DiagnosticLog::formatStamp(base), "06:13:20.000");
    // The time zone belongs to the whole process, so it is put back for later tests, and removed
    // again if it was not set before.
    if (saved) {
        ::setenv("TZ", saved->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST_F(DiagnosticLogTest, RingKeepsTheLastFortyLines) {
    EXPECT_TRUE(DiagnosticLog::recentLines(24).empty());
    useFiles(nullptr, "/nonexistent");
    // One line more than the ring holds: adding b41 pushes out b1, so b2 is the oldest left.
    for (int i = 1; i <= 41; ++i) {
        DiagnosticLog::record("space", std::string("b").append(std::to_string(i)), "skip=first-space", "app");
    }

    const auto all = DiagnosticLog::recentLines(100);
    ASSERT_EQ(all.size(), 40u);
    EXPECT_EQ(all.front(), "12:34:56.789 space buf=\"b2\" skip=first-space front=app");
    EXPECT_EQ(all.back(), "12:34:56.789 space buf=\"b41\" skip=first-space front=app");

    const auto recent = DiagnosticLog::recentLines(24);
    ASSERT_EQ(recent.size(), 24u);
    // The last 24 of 40 lines begin at index 40 - 24 = 16.
    EXPECT_EQ(recent.front(), all[16]);
    EXPECT_EQ(recent.back(), all.back());
    EXPECT_TRUE(DiagnosticLog::recentLines(0).empty());

    DiagnosticLog::reset();
    EXPECT_TRUE(DiagnosticLog::recentLines(24).empty());
}

TEST_F(DiagnosticLogTest, RecordAppendsEachLineToTheEventsFile) {
    auto files = std::make_shared<tolva::sim::MemoryPrivateFiles>();
    useFiles(files, "/diag");
    EXPECT_EQ(DiagnosticLog::eventsPath(), "/diag/tolva-events.log");

    DiagnosticLog::record("space", "su3cl3 ", "ok -> 你好", "com.example.editor");
    DiagnosticLog::record("pause", "abc", "skip=latin-account", std::nullopt);
    EXPECT_EQ(files->contents("/diag/tolva-events.log"),
              "12:34:56.789 space buf=\"su3cl3 \" ok -> 你好 front=com.example.editor\n"
              "12:34:56.789 pause buf=\"abc\" skip=latin-account front=?\n");
}

TEST_F(DiagnosticLogTest, DeferredWritesComeTogetherInOrderAndFlushWritesTheRest) {
    auto files = std::make_shared<tolva::sim::MemoryPrivateFiles>();
    useFiles(files, "/diag");
    std::vector<std::function<void()>> jobs;
    // The jobs are collected instead of run, so the test decides when a write happens.
    DiagnosticLog::deferWrites([&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); });
    const auto line = [](const char* buf) {
        return std::string("12:34:56.789 space buf=\"").append(buf).append("\" skip=first-space front=app\n");
    };
    const std::string path = "/diag/tolva-events.log";

    DiagnosticLog::record("space", "a", "skip=first-space", "app");
    DiagnosticLog::record("space", "b", "skip=first-space", "app");
    EXPECT_EQ(files->contents(path), std::nullopt);  // the decisions did not wait for the file
    EXPECT_EQ(DiagnosticLog::recentLines(24).size(), 2u);
    ASSERT_EQ(jobs.size(), 1u);  // one write for both lines
    jobs[0]();
    EXPECT_EQ(files->contents(path), line("a") + line("b"));

    DiagnosticLog::record("space", "c", "skip=first-space", "app");
    // The first job has already run, so line c needs a new one; a and b shared theirs because it
    // was still waiting.
    ASSERT_EQ(jobs.size(), 2u);
    DiagnosticLog::flush();  // as the program ends
    EXPECT_EQ(files->contents(path), line("a") + line("b") + line("c"));
    // The flush has already written line c, so a late job must not write it a second time.
    jobs[1]();  // finds nothing left
    EXPECT_EQ(files->contents(path), line("a") + line("b") + line("c"));

    // A new setup writes what waits for the old one first.
    DiagnosticLog::record("space", "d", "skip=first-space", "app");
    useFiles(files, "/elsewhere");
    EXPECT_EQ(files->contents(path), line("a") + line("b") + line("c") + line("d"));
    // Line d was recorded under the old setup and belongs to its file, so the new folder gets
    // nothing.
    EXPECT_EQ(files->contents("/elsewhere/tolva-events.log"), std::nullopt);
}

TEST_F(DiagnosticLogTest, FileErrorsAreSwallowedAndTheRingStillGetsTheLine) {
    auto files = std::make_shared<tolva::sim::MemoryPrivateFiles>();
    files->setFailing(true);
    useFiles(files, "/diag");
    DiagnosticLog::record("return", "x", "skip=engine-reject", "app");
    EXPECT_EQ(files->contents("/diag/tolva-events.log"), std::nullopt);
    EXPECT_EQ(DiagnosticLog::recentLines(24).size(), 1u);

    // Without any file operations the ring works all the same.
    DiagnosticLog::configure({});
    DiagnosticLog::record("return", "y", "skip=engine-reject", "app");
    // Configuring replaces the files but keeps the ring: the line from before is still counted,
    // unlike after reset().
    EXPECT_EQ(DiagnosticLog::recentLines(24).size(), 2u);
}

TEST_F(DiagnosticLogTest, TrimKeepsTheLastEightHundredPieces) {
    std::string lines;
    for (int i = 1; i <= 900; ++i) lines += "line " + std::to_string(i) + "\n";
    // 901 pieces (the empty one after the last line feed counts): the last 800 are lines 102 to 900
    // and the empty piece, joined, plus one more line feed.
    std::string expected;
    for (int i = 102; i <= 900; ++i) expected += "line " + std::to_string(i) + "\n";
    expected += "\n";
    EXPECT_EQ(DiagnosticLog::trimmedContents(lines), expected);

    // 800 pieces or fewer: unchanged apart from a trailing line feed.
    EXPECT_EQ(DiagnosticLog::trimmedContents("a\nb\n"), "a\nb\n\n");
    EXPECT_EQ(DiagnosticLog::trimmedContents("no line feed"), "no line feed\n");
    // Even an empty text counts as one empty piece, which gets its line feed like the others.
    EXPECT_EQ(DiagnosticLog::trimmedContents(""), "\n");
}

TEST_F(DiagnosticLogTest, FileIsTrimmedOnceItGrowsPastTheLimit) {
    TempFolder folder;
    useFiles(std::make_shared<tolva::linux_host::PosixPrivateFiles>(), folder.path());
    const std::string path = folder.file("tolva-events.log");
    const std::string line = "12:34:56.789 space buf=\"a\" skip=first-space front=app\n";
    // The sizes below rest on this length, so a change to the line's form stops the test here.
    ASSERT_EQ(line.size(), 54u);

    // 54 bytes short of the limit, with bytes that are not valid UTF-8: trimming works on bytes.
    const std::string filler = repeat("x", 98) + "\xff\n";  // 100 bytes a line
    const std::string tail = repeat("y", 45) + "\n";
    // 5119 lines of 100 bytes and a tail of 46 make 511946 bytes, which is 512000 less one line of
    // 54.
    writeText(path, repeat(filler, 5119) + tail);
    ::chmod(path.c_str(), 0600);
    ASSERT_EQ(readText(path)->size(), 512000u - line.size());

    // Reaching exactly 512000 bytes does not trim.
    DiagnosticLog::record("space", "a", "skip=first-space", "app");
    // The limit is passed only by going above it, so this file keeps all its bytes.
    EXPECT_EQ(readText(path)->size(), 512000u);

    // Passing it cuts the file to its last 800 pieces (the empty one after the last line feed is one
    // of them) and adds a line feed.
    DiagnosticLog::record("space", "a", "skip=first-space", "app");
    const auto trimmed = readText(path);
    ASSERT_TRUE(trimmed);
    // The 800 pieces are 796 filler lines, the tail, the two recorded lines and the empty piece at
    // the end.
    EXPECT_EQ(*trimmed, repeat(filler, 796) + tail + line + line + "\n");
    // Rewriting the file for the trim must not loosen its permissions.
    EXPECT_EQ(permissionsOf(path), 0600u);

    DiagnosticLog::record("space", "a", "skip=first-space", "app");
    // The file is now far below the limit, so the next line is simply appended after the blank
    // one.
    EXPECT_EQ(readText(path), *trimmed + line);
}

TEST_F(DiagnosticLogTest, LogFileIsPrivate) {
    TempFolder folder;
    useFiles(std::make_shared<tolva::linux_host::PosixPrivateFiles>(), folder.path());
    // With an empty mask nothing is taken away from the requested mode, so 0600 must come from the
    // file operations themselves and not from the environment.
    const mode_t previous = ::umask(0);
    DiagnosticLog::record("space", "secret", "skip=first-space", "app");
    ::umask(previous);
    EXPECT_EQ(permissionsOf(folder.file("tolva-events.log")), 0600u);
}

TEST_F(DiagnosticLogTest, PlantedSymbolicLinkIsNotFollowed) {
    TempFolder folder;
    useFiles(std::make_shared<tolva::linux_host::PosixPrivateFiles>(), folder.path());
    const std::string victim = folder.file("victim");
    writeText(victim, "precious\n");
    // The link sits at the very path the log writes to; following it would append the line to the
    // other file.
    ASSERT_EQ(::symlink(victim.c_str(), folder.file("tolva-events.log").c_str()), 0);

    DiagnosticLog::record("space", "secret", "skip=first-space", "app");
    EXPECT_EQ(readText(victim), "precious\n");
    // The refusal concerns the file only; the line is still in the ring.
    EXPECT_EQ(DiagnosticLog::recentLines(24).size(), 1u);
}

TEST_F(DiagnosticLogTest, FileOfAnotherUserIsLeftAlone) {
    // Giving a file away takes root on Linux, so without it the chown() below would fail the test
    // for the wrong reason.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    TempFolder folder;
    useFiles(std::make_shared<tolva::linux_host::PosixPrivateFiles>(), folder.path());
    const std::string path = folder.file("tolva-events.log");
    writeText(path, "theirs\n");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);  // nobody

    DiagnosticLog::record("space", "secret", "skip=first-space", "app");
    EXPECT_EQ(readText(path), "theirs\n");
}

TEST_F(DiagnosticLogTest, RefusedFilesAreReportedOnceUntilConfiguredAgain) {
    // Links planted at the paths of the log and of the status file: both stay unwritten for
    // good, which is said once, naming the first file refused.
    TempFolder folder;
    std::vector<std::string> told;
    // Leaves the stamp unset, since no line's text is compared here.
    const auto configureTelling = [&] {
        DiagnosticLog::Setup setup;
        setup.files = std::make_shared<tolva::linux_host::PosixPrivateFiles>();
        setup.folder = folder.path();
        DiagnosticLog::configure(std::move(setup));
    };
    // Set once, and it must survive each new setup: the second message below arrives without
    // setting it again.
    DiagnosticLog::tellRefusal([&](const std::string& message) { told.push_back(message); });
    configureTelling();
    // The links point to a real, empty file, so a write that followed either of them would show in
    // its contents.
    writeText(folder.file("elsewhere"), "");
    ASSERT_EQ(::symlink(folder.file("elsewhere").c_str(), folder.file("tolva-events.log").c_str()), 0);
    ASSERT_EQ(::symlink(folder.file("elsewhere").c_str(), folder.file("tolva-status.txt").c_str()), 0);
    EXPECT_EQ(DiagnosticLog::refusal(), std::nullopt);

    // Three rounds with two refused files make six refusals, but only the first may be told.
    for (int i = 0; i < 3; ++i) {
        DiagnosticLog::record("space", "su3cl3", "skip=first-space", "app");
        tolva::app::writeStatusFile(tolva::app::currentStatusSnapshot(true, true, true, std::nullopt));
    }
    ASSERT_EQ(told.size(), 1u);
    // The log line is written before the status file in each round, so the first refusal names the
    // events file.
    EXPECT_NE(told[0].find(folder.file("tolva-events.log") + ": is a symbolic link"), std::string::npos) << told[0];
    EXPECT_EQ(DiagnosticLog::refusal(), told[0]);
    EXPECT_EQ(readText(folder.file("elsewhere")), "");

    // A new setup starts over; a file written without trouble says nothing.
    configureTelling();
    EXPECT_EQ(DiagnosticLog::refusal(), std::nullopt);
    // Only the status file is written after the new setup, so this time the message must name that
    // one. It also shows that both files share one report.
    tolva::app::writeStatusFile(tolva::app::currentStatusSnapshot(true, true, true, std::nullopt));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find(folder.file("tolva-status.txt") + ": is a symbolic link"), std::string::npos) << told[1];
    ::unlink(folder.file("tolva-events.log").c_str());
    ::unlink(folder.file("tolva-status.txt").c_str());
    // With both links gone the files can be created normally, so the count of messages stays at
    // two.
    configureTelling();
    DiagnosticLog::record("space", "su3cl3", "skip=first-space", "app");
    tolva::app::writeStatusFile(tolva::app::currentStatusSnapshot(true, true, true, std::nullopt));
    EXPECT_EQ(told.size(), 2u);
}

}  // namespace
