#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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
using tolva::app::MonitorStatus;
using tolva::app::StatusSnapshot;

// Equals 2025-01-31 08:15:00 UTC; the expected texts print it with the offset +0000.
const auto kJanuary31 = std::chrono::system_clock::time_point(std::chrono::seconds(1738311300));

class StatusFileTest : public ::testing::Test {
protected:
    // Reset before and after, since lines or a setup left by another test in the same process
    // would show up in the snapshots.
    void SetUp() override { DiagnosticLog::reset(); }
    void TearDown() override { DiagnosticLog::reset(); }

    // With null files the folder still yields the events path and recorded lines still reach the
    // snapshot, so tests that write nothing need no storage.
    void useFiles(std::shared_ptr<tolva::platform::PrivateFiles> files, std::string folder) {
        DiagnosticLog::Setup setup;
        setup.files = std::move(files);
        setup.folder = std::move(folder);
        // A constant stamp lets recorded lines be compared word for word.
        setup.stamp = [] { return std::string("08:15:00.000"); };
        DiagnosticLog::configure(std::move(setup));
    }
};

TEST_F(StatusFileTest, TextWithRecentLines) {
    StatusSnapshot snapshot;
    snapshot.trusted = true;
    snapshot.tapUp = true;
    snapshot.live = true;
    snapshot.keys = 42;
    snapshot.converts = 3;
    // Double spaces and Chinese characters must come through unchanged.
    snapshot.note = "space ok -> 你好 swallow=true buf=su3cl3  front=com.example.editor";
    snapshot.pid = 4242;
    snapshot.time = kJanuary31;
    snapshot.eventsPath = "/tmp/tolva-events.log";
    snapshot.recentLines = {"first line", "second line"};
    EXPECT_EQ(tolva::app::statusFileText(snapshot),
              "trusted=true\n"
              "tap=true\n"
              "live=true\n"
              "keys=42\n"
              "converts=3\n"
              "note=space ok -> 你好 swallow=true buf=su3cl3  front=com.example.editor\n"
              "pid=4242\n"
              "time=2025-01-31 08:15:00 +0000\n"
              "events=/tmp/tolva-events.log\n"
              "--- recent ---\n"
              "first line\n"
              "second line");
}

TEST_F(StatusFileTest, EmptyRingAndNoteWithALineBreak) {
    StatusSnapshot snapshot;
    snapshot.trusted = true;
    // The line break must come out as a backslash and an n, or the note would spill over and break
    // the rule of one field per line.
    snapshot.note = "return skip=engine-reject buf=a\nb";
    snapshot.pid = 7;
    // Fractions are cut off, not rounded: 08:15:00.999 still prints as 08:15:00.
    snapshot.time = kJanuary31 + std::chrono::milliseconds(999);
    snapshot.eventsPath = "/tmp/tolva-events.log";
    EXPECT_EQ(tolva::app::statusFileText(snapshot),
              "trusted=true\ntap=false\nlive=false\nkeys=0\nconverts=0\n"
              "note=return skip=engine-reject buf=a\\nb\n"
              "pid=7\ntime=2025-01-31 08:15:00 +0000\nevents=/tmp/tolva-events.log\n--- recent ---\n(empty)");
}

TEST_F(StatusFileTest, SnapshotWithoutAMonitor) {
    useFiles(nullptr, "/diag");
    // Taken first, so that the snapshot's own time cannot be earlier.
    const auto before = std::chrono::system_clock::now();
    const StatusSnapshot snapshot = tolva::app::currentStatusSnapshot(false, false, false, std::nullopt);
    EXPECT_EQ(snapshot.keys, 0);
    EXPECT_EQ(snapshot.converts, 0);
    EXPECT_EQ(snapshot.note, "");
    EXPECT_EQ(snapshot.pid, ::getpid());
    EXPECT_GE(snapshot.time, before);
    EXPECT_EQ(snapshot.eventsPath, "/diag/tolva-events.log");
    EXPECT_TRUE(snapshot.recentLines.empty());
}

TEST_F(StatusFileTest, SnapshotTakesTheMonitorAndTheLastTwentyFourLines) {
    useFiles(nullptr, "/diag");
    // 30 lines are recorded and the snapshot takes the newest 24, oldest first: 30 - 24 = 6 are
    // dropped, so it runs from "7" to "30".
    for (int i = 1; i <= 30; ++i) DiagnosticLog::record("space", std::to_string(i), "skip=first-space", "app");
    const StatusSnapshot snapshot =
        tolva::app::currentStatusSnapshot(true, true, true, MonitorStatus{12, 2, "raw code=0 auto=true"});
    EXPECT_EQ(snapshot.keys, 12);
    EXPECT_EQ(snapshot.converts, 2);
    EXPECT_EQ(snapshot.note, "raw code=0 auto=true");
    ASSERT_EQ(snapshot.recentLines.size(), 24u);
    EXPECT_EQ(snapshot.recentLines.front(), "08:15:00.000 space buf=\"7\" skip=first-space front=app");
    EXPECT_EQ(snapshot.recentLines.back(), "08:15:00.000 space buf=\"30\" skip=first-space front=app");
}

TEST_F(StatusFileTest, WritesBesideTheEventLog) {
    auto files = std::make_shared<tolva::sim::MemoryPrivateFiles>();
    useFiles(files, "/diag");
    EXPECT_EQ(tolva::app::statusFilePath(), "/diag/tolva-status.txt");
    const StatusSnapshot snapshot = tolva::app::currentStatusSnapshot(true, false, false, std::nullopt);
    EXPECT_TRUE(tolva::app::writeStatusFile(snapshot));
    EXPECT_EQ(files->contents("/diag/tolva-status.txt"), tolva::app::statusFileText(snapshot));

    files->setFailing(true);
    // The flags differ from the stored snapshot on purpose: a text that differs only in its time
    // counts as written without touching the files, and the failure would not be reached.
    EXPECT_FALSE(tolva::app::writeStatusFile(tolva::app::currentStatusSnapshot(true, true, true, std::nullopt)));
    // A failed replacement leaves the earlier content whole.
    EXPECT_EQ(files->contents("/diag/tolva-status.txt"), tolva::app::statusFileText(snapshot));

    // An empty setup has no files, so even a snapshot written before is now refused.
    DiagnosticLog::configure({});
    EXPECT_FALSE(tolva::app::writeStatusFile(snapshot));
}

// Counts the replacements, the expensive part of a status write (a temporary file, a flush, a rename).
class CountingFiles final : public tolva::platform::PrivateFiles {
public:
    tolva::platform::PrivateFileRead read(const std::string& path) override { return files.read(path); }
    tolva::platform::PrivateFileAppend append(const std::string& path, std::string_view data) override {
        return files.append(path, data);
    }
    tolva::platform::PrivateFileReplace replace(const std::string& path, std::string_view data) override {
        // Counted before forwarding, so a replacement that fails counts too.
        ++replaces;
        return files.replace(path, data);
    }
    tolva::sim::MemoryPrivateFiles files;
    int replaces = 0;
};

TEST_F(StatusFileTest, RewrittenOnlyWhenMoreThanTheTimeChanged) {
    auto files = std::make_shared<CountingFiles>();
    useFiles(files, "/diag");
    StatusSnapshot snapshot = tolva::app::currentStatusSnapshot(true, true, true, MonitorStatus{1, 0, "a"});
    snapshot.time = kJanuary31;
    ASSERT_TRUE(tolva::app::writeStatusFile(snapshot));
    // Eight snapshots that differ only in their time report success, yet the count stays at 1.
    for (int second = 1; second <= 8; ++second) {
        snapshot.time = kJanuary31 + std::chrono::seconds(second);
        EXPECT_TRUE(tolva::app::writeStatusFile(snapshot));
    }
    EXPECT_EQ(files->replaces, 1);
    // The time line keeps the moment of the last change.
    EXPECT_NE(files->files.contents("/diag/tolva-status.txt")->find("time=2025-01-31 08:15:00 +0000"),
              std::string::npos);

    // One changed field is enough for a second replacement.
    snapshot.keys = 2;
    EXPECT_TRUE(tolva::app::writeStatusFile(snapshot));
    EXPECT_EQ(files->replaces, 2);
    // Keys, converts and note stay as last written; the new recent line is what forces the third
    // replacement.
    DiagnosticLog::record("space", "x ", "skip=first-space", "app");
    EXPECT_TRUE(
        tolva::app::writeStatusFile(tolva::app::currentStatusSnapshot(true, true, true, MonitorStatus{2, 0, "a"})));
    EXPECT_EQ(files->replaces, 3);

    // A new setup of the diagnostic files writes afresh.
    useFiles(files, "/diag");
    EXPECT_TRUE(tolva::app::writeStatusFile(snapshot));
    EXPECT_EQ(files->replaces, 4);
}

TEST_F(StatusFileTest, DeferredWriteLeavesTheCallerAndOneThatFailedIsMadeAgain) {
    auto files = std::make_shared<CountingFiles>();
    useFiles(files, "/diag");
    std::vector<std::function<void()>> jobs;
    DiagnosticLog::deferWrites([&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); });
    const std::string path = "/diag/tolva-status.txt";
    const StatusSnapshot snapshot = tolva::app::currentStatusSnapshot(true, true, true, MonitorStatus{1, 0, "a"});

    EXPECT_TRUE(tolva::app::writeStatusFile(snapshot));
    EXPECT_EQ(files->replaces, 0);  // the caller did not wait for the file
    EXPECT_TRUE(tolva::app::writeStatusFile(snapshot));
    ASSERT_EQ(jobs.size(), 1u);  // the same text is handed over once

    files->files.setFailing(true);
    jobs[0]();
    EXPECT_EQ(files->replaces, 1);
    EXPECT_EQ(files->files.contents(path), std::nullopt);
    files->files.setFailing(false);
    EXPECT_TRUE(tolva::app::writeStatusFile(snapshot));
    ASSERT_EQ(jobs.size(), 2u);
    jobs[1]();
    EXPECT_EQ(files->files.contents(path), tolva::app::statusFileText(snapshot));
}

TEST_F(StatusFileTest, RealFileIsReplacedPrivatelyAndAtomically) {
    TempFolder folder;
    useFiles(std::make_shared<tolva::linux_host::PosixPrivateFiles>(), folder.path());
    const std::string path = folder.file("tolva-status.txt");
    // With the mask cleared no permission bits are taken away, so 0600 must come from the writer
    // itself. The mask belongs to the whole process, hence the restore after the write.
    const mode_t previous = ::umask(0);
    ASSERT_TRUE(tolva::app::writeStatusFile(tolva::app::currentStatusSnapshot(false, false, false, std::nullopt)));
    ::umask(previous);
    EXPECT_EQ(permissionsOf(path), 0600u);

    // This also creates the event log, the second of the two files counted below.
    DiagnosticLog::record("space", "su3cl3 ", "ok -> 你好", "app");
    ASSERT_TRUE(tolva::app::writeStatusFile(tolva::app::currentStatusSnapshot(true, true, true, std::nullopt)));
    const auto text = readText(path);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("live=true\n"), std::string::npos);
    // Heading and line are matched together up to the end, which shows that this is the sole
    // recent line and that no line break follows it.
    EXPECT_TRUE(text->ends_with("--- recent ---\n08:15:00.000 space buf=\"su3cl3 \" ok -> 你好 front=app"));
    // Only the two diagnostic files are left: no temporary files behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 2);
}

TEST_F(StatusFileTest, PlantedLinkAndForeignFileAreLeftAlone) {
    TempFolder folder;
    useFiles(std::make_shared<tolva::linux_host::PosixPrivateFiles>(), folder.path());
    const std::string path = folder.file("tolva-status.txt");
    const std::string victim = folder.file("victim");
    writeText(victim, "precious");
    // The status path now leads to the victim, so writing through it would overwrite that file.
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    EXPECT_FALSE(tolva::app::writeStatusFile(tolva::app::currentStatusSnapshot(true, true, true, std::nullopt)));
    EXPECT_EQ(readText(victim), "precious");
    // Checked apart from the victim's text, because a rename onto the path would replace the link
    // and still leave the victim intact.
    EXPECT_TRUE(std::filesystem::is_symlink(path));

    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    // Removes the link itself; otherwise the next writeText would follow it into the victim.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    writeText(path, "theirs");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    // The process is root here, so ordinary permission bits do not explain the refusal.
    EXPECT_FALSE(tolva::app::writeStatusFile(tolva::app::currentStatusSnapshot(true, true, true, std::nullopt)));
    EXPECT_EQ(readText(path), "theirs");
}

}  // namespace
