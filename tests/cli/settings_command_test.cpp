/*
 * Drives the settings command against a file in a temporary folder and checks the exit status,
 * both output streams and the stored file. A run is a separate process, so a value set by one and
 * read by the next must have gone through the file. Exit status 0 covers success, even with a note
 * about a corrected or unusable value; 2 means wrong usage and 1 a failed write. Defaults stand in
 * wherever the file is absent or cannot be used.
 */
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/temp_folder_fixture.h"
#include "run_tolva.h"

namespace {

using tolva::cli_test::lines_of;
using tolva::cli_test::run_tolva;
using tolva::cli_test::TolvaRun;

// The order is that of the list output, and a later case replaces entries by index, so a new key
// has to go in at the matching place.
const std::vector<std::string> kDefaultList = {
    "tolva.autoConvert=true",
    "tolva.pauseOnIdle=false",
    "tolva.pauseSeconds=0.7",
    "tolva.switchToChineseIME=true",
    "tolva.excludedBundleIDs=[]",
    "tolva.didPromptAccessibility=false",
    "tolva.didBootstrapLoginItem=false",
};

// Names a settings file whose folder does not exist yet, so the first successful set has to create
// both. The folder member must stay ahead of path, whose initializer uses it. The helper reads
// path on each call, which lets a case point it elsewhere first.
class SettingsCommandTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.file("tolva/settings.json");

    TolvaRun settings(std::vector<std::string> args) {
        // The arguments were taken by value, so putting the common words in front leaves the
        // caller's list alone.
        args.insert(args.begin(), {"settings", "--file", path});
        return run_tolva(args);
    }
};

TEST_F(SettingsCommandTest, ListShowsTheDefaultsWithoutCreatingAFile) {
    const TolvaRun run = settings({"list"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out), kDefaultList);
    EXPECT_EQ(run.err, "");
    // Checks the folder and not just the file: reading must not leave even an empty folder behind.
    EXPECT_FALSE(std::filesystem::exists(folder.file("tolva")));
}

TEST_F(SettingsCommandTest, SetThenGetEachKind) {
    struct Case {
        std::vector<std::string> set;
        std::string key;
        std::string reads;
    };
    // The cases share one file and build on each other, so a set must also keep the keys stored
    // before it. The repeated org.gnu.emacs is stored once, at its first place.
    const Case cases[] = {
        {{"false"}, "tolva.autoConvert", "false"},
        {{"true"}, "tolva.pauseOnIdle", "true"},
        {{"1.5"}, "tolva.pauseSeconds", "1.5"},
        {{"false"}, "tolva.switchToChineseIME", "false"},
        {{"org.gnu.emacs", "com.example.Term", "org.gnu.emacs"},
         "tolva.excludedBundleIDs",
         R"(["org.gnu.emacs","com.example.Term"])"},
        {{"true"}, "tolva.didPromptAccessibility", "true"},
        {{"true"}, "tolva.didBootstrapLoginItem", "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::vector<std::string> args = {"set", c.key};
        args.insert(args.end(), c.set.begin(), c.set.end());
        const TolvaRun set = settings(args);
        EXPECT_EQ(set.status, 0) << set.err;
        const TolvaRun get = settings({"get", c.key});
        EXPECT_EQ(get.status, 0);
        EXPECT_EQ(get.out, c.reads + "\n");
    }
    // Only the owner may read or write the file.
    EXPECT_EQ(permissionsOf(path), 0600u);
    // Kinds are kept in the file: the pause length is a number, the flags are booleans.
    const auto text = readText(path);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"tolva.pauseSeconds\": 1.5"), std::string::npos);
    EXPECT_NE(text->find("\"tolva.autoConvert\": false"), std::string::npos);

    EXPECT_EQ(settings({"reset", "tolva.pauseSeconds"}).status, 0);
    EXPECT_EQ(settings({"get", "tolva.pauseSeconds"}).out, "0.7\n");
    // For the list key, no values means an empty list; for a flag the same form is a usage error.
    EXPECT_EQ(settings({"set", "tolva.excludedBundleIDs"}).status, 0);
    EXPECT_EQ(settings({"get", "tolva.excludedBundleIDs"}).out, "[]\n");
}

TEST_F(SettingsCommandTest, ShortPauseIsRaisedWithANote) {
    const TolvaRun set = settings({"set", "tolva.pauseSeconds", "0.2"});
    // A pause that is too short is corrected and not refused, so the exit status stays 0 and only
    // the note tells the user.
    EXPECT_EQ(set.status, 0);
    EXPECT_NE(set.err.find("0.2 is below the shortest pause; stored 0.5"), std::string::npos);
    EXPECT_EQ(settings({"get", "tolva.pauseSeconds"}).out, "0.5\n");
}

TEST_F(SettingsCommandTest, UsageErrorsChangeNothing) {
    // A value other than the default is stored first, so a case that rewrote or reset the file
    // would show up in the comparison with before.
    ASSERT_EQ(settings({"set", "tolva.autoConvert", "false"}).status, 0);
    const auto before = readText(path);
    // Among the refused values, nan would pass as a number in many parsers, and 1.5s starts with a
    // valid one, so the whole text has to be a finite number. An empty or multi-line identifier
    // spoils the whole set, even next to a valid one. Keys need their full name with the tolva.
    // prefix.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob"},
        {"list", "extra"},
        {"get"},
        {"get", "tolva.nope"},
        {"get", "tolva.autoConvert", "extra"},
        {"set", "tolva.autoConvert"},
        {"set", "tolva.autoConvert", "yes"},
        {"set", "tolva.autoConvert", "true", "false"},
        {"set", "tolva.pauseSeconds", "fast"},
        {"set", "tolva.pauseSeconds", "nan"},
        {"set", "tolva.pauseSeconds", "1.5s"},
        {"set", "tolva.excludedBundleIDs", "org.gnu.emacs", ""},
        {"set", "tolva.excludedBundleIDs", "two\nlines"},
        {"reset"},
        {"reset", "autoConvert"},
    };
    for (const auto& args : cases) {
        std::string trace;
        for (const auto& arg : args) trace += arg + " ";
        SCOPED_TRACE(trace);
        const TolvaRun run = settings(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("tolva settings: "), std::string::npos);
        EXPECT_EQ(readText(path), before);
    }
    // The message for an unknown key also names known ones.
    EXPECT_NE(settings({"get", "tolva.nope"}).err.find("tolva.excludedBundleIDs"), std::string::npos);
}

TEST_F(SettingsCommandTest, StoredValuesOfAnotherKindReadAsTheDefaultWithANote) {
    std::filesystem::create_directories(folder.file("tolva"));
    // Four ways a stored value can be off: a text for a flag and a text for the list fall back to
    // the default, 0.1 is raised to the shortest pause of 0.5, and the number 1 is taken as true
    // without a note.
    writeText(path, R"({"tolva.autoConvert": "no", "tolva.pauseSeconds": 0.1,
                        "tolva.excludedBundleIDs": "org.gnu.emacs", "tolva.pauseOnIdle": 1})");
    const TolvaRun run = settings({"list"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> expected = kDefaultList;
    expected[1] = "tolva.pauseOnIdle=true";
    expected[2] = "tolva.pauseSeconds=0.5";
    EXPECT_EQ(lines_of(run.out), expected);
    // Three entries, not four: the last two literals have no comma between them and join into one
    // line.
    EXPECT_EQ(lines_of(run.err), (std::vector<std::string>{
                                     R"(tolva settings: note: tolva.autoConvert holds "no", which reads as true)",
                                     "tolva settings: note: tolva.pauseSeconds holds 0.1, which reads as 0.5",
                                     "tolva settings: note: tolva.excludedBundleIDs holds \"org.gnu.emacs\", "
                                     "which reads as []",
                                 }));
}

TEST_F(SettingsCommandTest, CorruptFileIsKeptBeforeTheFirstChange) {
    std::filesystem::create_directories(folder.file("tolva"));
    writeText(path, "{\"tolva.autoConvert\": fal");
    const TolvaRun list = settings({"list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(lines_of(list.out), kDefaultList);
    EXPECT_NE(list.err.find("cannot use the settings file " + path + " (it is not valid JSON)"), std::string::npos);
    // Listing only reports the damage and leaves the file as it was; the copy is made by the first
    // command that writes.
    EXPECT_EQ(readText(path), "{\"tolva.autoConvert\": fal");

    const TolvaRun set = settings({"set", "tolva.pauseOnIdle", "true"});
    EXPECT_EQ(set.status, 0);
    EXPECT_NE(set.err.find("kept a copy of the unusable settings file as " + path + ".corrupt-"), std::string::npos);
    int copies = 0;
    // The end of the copy's name is not fixed, so the folder is searched by prefix. Exactly one
    // copy with the broken text must exist.
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("tolva"))) {
        const std::string name = entry.path().filename();
        if (name.starts_with("settings.json.corrupt-")) {
            ++copies;
            EXPECT_EQ(readText(entry.path()), "{\"tolva.autoConvert\": fal");
        }
    }
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(settings({"get", "tolva.pauseOnIdle"}).out, "true\n");
}

TEST_F(SettingsCommandTest, DeepOrHugeFilesReadAsDefaultsInsteadOfCrashing) {
    // Gives that many opening brackets followed by as many closing ones: nested(2) is [[]]. The
    // text is valid JSON, so only its depth can be the reason for refusing it.
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"40000 levels under a read key", "{\"tolva.excludedBundleIDs\": " + nested(40000) + "}",
         "nested deeper than 64 levels"},
        {"70000 levels anywhere", "{\"x\": " + nested(70000) + "}", "nested deeper than 64 levels"},
        // NOLINTNEXTLINE(bugprone-string-constructor): a text far over the size limit is the case
        {"100 MB", "{\"x\": \"" + std::string(100'000'000, 'y') + "\"}", "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        // A new folder per case keeps a file from one case, or a copy of it, out of the next.
        TempFolder root;
        const std::string file = root.file("settings.json");
        writeText(file, c.text);
        const TolvaRun list = run_tolva({"settings", "--file", file, "list"});
        EXPECT_EQ(list.status, 0) << c.name;
        EXPECT_EQ(lines_of(list.out), kDefaultList) << c.name;
        EXPECT_NE(list.err.find(c.reason), std::string::npos) << c.name << ": " << list.err;

        const TolvaRun set = run_tolva({"settings", "--file", file, "set", "tolva.pauseOnIdle", "true"});
        EXPECT_EQ(set.status, 0) << c.name << ": " << set.err;
        // Only the key just set is written; the other settings stay out of the file and keep
        // reading as defaults.
        EXPECT_EQ(readText(file), "{\n  \"tolva.pauseOnIdle\": true\n}\n") << c.name;
    }
}

TEST_F(SettingsCommandTest, WriteFailureExitsWithOneAndSaysWhy) {
    // A regular file stands where a folder is needed, so creating the folder fails even for a user
    // whom permissions would not stop.
    writeText(folder.file("blocker"), "");
    path = folder.file("blocker/tolva/settings.json");
    const TolvaRun run = settings({"set", "tolva.autoConvert", "false"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot create the settings folder"), std::string::npos);
}

TEST_F(SettingsCommandTest, DefaultFileIsUnderTheXdgConfigFolder) {
    const char* old = ::getenv("XDG_CONFIG_HOME");
    // Copied into a string before setenv runs, since the pointer from getenv may no longer be
    // valid after the variable changes. Having no value is kept apart from an empty one, so the
    // variable can be removed again afterwards.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    // No --file here, and the child inherits the changed variable. The variable is put back before
    // the checks, so a failed one cannot leave it set for later tests.
    const TolvaRun run = run_tolva({"settings", "set", "tolva.autoConvert", "false"});
    if (saved) {
        ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readText(path).value_or("").find("\"tolva.autoConvert\": false"), std::string::npos);
}

}  // namespace
