/*
 * Checks PosixPrivateFiles on real files in a temporary folder. Each append, read or replace
 * returns a status, and the tests then look at the disk itself: contents, permission bits and the
 * entries of the folder. Together they pin one rule: the user's own plain file is used and kept at
 * 0600, while a link, a FIFO, a folder or another user's file is turned down and left as it was.
 * The folder belongs to the fixture, so a listing shows exactly what the operations left behind.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/temp_folder_fixture.h"
#include "linux/private_files.h"

namespace {

using tolva::linux_host::PosixPrivateFiles;
using tolva::platform::PrivateFileStatus;

// Sorted because directory_iterator promises no order. It lists links by their own names without
// following them, so a dangling link shows up too.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class PrivateFilesTest : public ::testing::Test {
protected:
    TempFolder folder;
    PosixPrivateFiles files;
};

TEST_F(PrivateFilesTest, AppendCreatesAPrivateFileAndReportsItsSize) {
    const std::string path = folder.file("log");
    // With a umask of 0 nothing is masked out, so the 0600 below has to come from the mode the
    // code asks for and not from the environment. The umask belongs to the whole process, hence
    // the quick restore.
    const mode_t previous = ::umask(0);
    auto first = files.append(path, "one\n");
    ::umask(previous);
    EXPECT_EQ(first.status, PrivateFileStatus::ok);
    // The size is that of the whole file after the append, not of the text just written: 4 bytes
    // here, then 4 + 4 = 8.
    EXPECT_EQ(first.size, 4u);
    EXPECT_EQ(permissionsOf(path), 0600u);

    auto second = files.append(path, "two\n");
    EXPECT_EQ(second.status, PrivateFileStatus::ok);
    EXPECT_EQ(second.size, 8u);
    EXPECT_EQ(readText(path), "one\ntwo\n");

    auto read = files.read(path);
    EXPECT_EQ(read.status, PrivateFileStatus::ok);
    EXPECT_EQ(read.contents, "one\ntwo\n");
}

TEST_F(PrivateFilesTest, OwnFileWithWiderPermissionsIsMadePrivate) {
    const std::string path = folder.file("log");
    writeText(path, "old\n");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(files.append(path, "new\n").status, PrivateFileStatus::ok);
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_EQ(readText(path), "old\nnew\n");
}

TEST_F(PrivateFilesTest, ReadOfAMissingFile) {
    // A missing file has its own status, so a caller can tell "nothing written yet" from a refusal
    // or an error.
    EXPECT_EQ(files.read(folder.file("absent")).status, PrivateFileStatus::missing);
}

// Whatever someone planted at the path is refused by every operation and left exactly as it was.
TEST_F(PrivateFilesTest, PlantedSymbolicLinkIsNeverFollowed) {
    const std::string victim = folder.file("victim");
    writeText(victim, "precious");
    const std::string path = folder.file("log");
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);

    EXPECT_EQ(files.append(path, "secret").status, PrivateFileStatus::refused);
    EXPECT_EQ(files.read(path).status, PrivateFileStatus::refused);
    EXPECT_EQ(files.replace(path, "secret").status, PrivateFileStatus::refused);
    EXPECT_EQ(readText(victim), "precious");
    // is_symlink looks at the link itself, so this also shows that replace did not rename a new
    // file over it.
    EXPECT_TRUE(std::filesystem::is_symlink(path));

    // A dangling link is not followed into creating its target either.
    const std::string dangling = folder.file("dangling");
    ASSERT_EQ(::symlink(folder.file("created-through-link").c_str(), dangling.c_str()), 0);
    EXPECT_EQ(files.append(dangling, "secret").status, PrivateFileStatus::refused);
    EXPECT_FALSE(std::filesystem::exists(folder.file("created-through-link")));
    // The exact list also shows that the refused replace left no temporary file.
    EXPECT_EQ(entriesOf(folder.path()), (std::vector<std::string>{"dangling", "log", "victim"}));
}

TEST_F(PrivateFilesTest, FileOwnedByAnotherUserIsLeftAlone) {
    // Giving a file away takes root; elsewhere the test is reported as skipped, not as passed.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    const std::string path = folder.file("log");
    writeText(path, "theirs");
    // Mode 0666 and root would let plain reads and writes succeed, so a refusal has to come from a
    // check of the owner.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);  // nobody

    EXPECT_EQ(files.append(path, "secret").status, PrivateFileStatus::refused);
    EXPECT_EQ(files.read(path).status, PrivateFileStatus::refused);
    EXPECT_EQ(files.replace(path, "secret").status, PrivateFileStatus::refused);
    EXPECT_EQ(readText(path), "theirs");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    // Unlike the user's own file, this one must not be narrowed to 0600.
    EXPECT_EQ(permissionsOf(path), 0666u);
}

// A second name for the file could be one planted elsewhere to make the append land in another file.
TEST_F(PrivateFilesTest, FileWithASecondNameIsNotAppendedTo) {
    const std::string other = folder.file("elsewhere");
    writeText(other, "precious");
    const std::string path = folder.file("log");
    // A hard link is an ordinary file with the right owner, so neither the link check nor the
    // owner check can catch it; its link count of 2 gives it away.
    ASSERT_EQ(::link(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(files.append(path, "secret").status, PrivateFileStatus::refused);
    EXPECT_EQ(readText(other), "precious");

    // Replacing swaps the name only, so the other name keeps the old contents.
    EXPECT_EQ(files.replace(path, "new").status, PrivateFileStatus::ok);
    EXPECT_EQ(readText(other), "precious");
    EXPECT_EQ(readText(path), "new");
}

TEST_F(PrivateFilesTest, PlantedFifoAndFolderAreRefusedWithoutBlocking) {
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // Any status but ok will do, because the open itself may fail before the kind of file can be
    // looked at: opening a FIFO for writing without blocking gives ENXIO when nobody reads it.
    EXPECT_NE(files.append(fifo, "secret").status, PrivateFileStatus::ok);
    // A blocking open for reading would wait here for a writer that never comes and hang the test.
    EXPECT_EQ(files.read(fifo).status, PrivateFileStatus::refused);
    EXPECT_EQ(files.replace(fifo, "secret").status, PrivateFileStatus::refused);

    const std::string subfolder = folder.file("sub");
    ASSERT_EQ(::mkdir(subfolder.c_str(), 0700), 0);
    EXPECT_NE(files.append(subfolder, "secret").status, PrivateFileStatus::ok);
    EXPECT_EQ(files.replace(subfolder, "secret").status, PrivateFileStatus::refused);
}

TEST_F(PrivateFilesTest, ReplaceIsAtomicAndPrivate) {
    const std::string path = folder.file("status");
    writeText(path, "old contents");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // A reader that opened the old file keeps reading the old contents: the new file is a new inode
    // put in place by one rename, never the old one rewritten in place.
    const int reader = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);

    // The old file is 0644 and nothing is masked, so 0600 afterwards means the new file neither
    // took over the old mode nor relied on the umask.
    const mode_t previous = ::umask(0);
    EXPECT_EQ(files.replace(path, "new contents").status, PrivateFileStatus::ok);
    ::umask(previous);
    EXPECT_EQ(readText(path), "new contents");
    EXPECT_EQ(permissionsOf(path), 0600u);

    char buffer[32] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), "old contents");
    // Whatever file the new contents were first written to must be gone once the rename is done.
    EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string>{"status"});
}

TEST_F(PrivateFilesTest, ReplaceCreatesAMissingFileAndFailsCleanlyWithoutItsFolder) {
    EXPECT_EQ(files.replace(folder.file("fresh"), "text").status, PrivateFileStatus::ok);
    EXPECT_EQ(readText(folder.file("fresh")), "text");

    // Parent folders are not created. The reason has to name the path, so that a message built
    // from it tells the user which file failed.
    auto failed = files.replace(folder.file("no-such-folder/status"), "text");
    EXPECT_EQ(failed.status, PrivateFileStatus::failed);
    EXPECT_NE(failed.reason.find("no-such-folder/status"), std::string::npos);
    EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string>{"fresh"});
}

}  // namespace
