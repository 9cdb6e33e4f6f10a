/*
 * Exercises a settings store that keeps one JSON object in a file, both directly and through
 * SettingsStore, which adds defaults and limits and holds what it read until reloaded. A write
 * reads the file again, changes one key and writes the whole object. A file that cannot be used
 * reads as empty and is copied aside before the first change. Failures show in the return value,
 * in lastError and on the diagnostics stream. Opening another store on the same path is how the
 * tests prove that a value reached the disk.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/settings_store.h"
#include "app/temp_folder_fixture.h"
#include "linux/json_preferences_store.h"

namespace {

using tolva::app::SettingsStore;
using tolva::linux_host::JsonPreferencesStore;
using tolva::platform::PreferenceValue;

// Sorted because a directory is listed in no fixed order. Tests rely on settings.json coming
// before settings.json.corrupt-, whose prefix it is, and on stray temporary files showing up here.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    // The search goes on one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

class JsonPreferencesStoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Built from folder, which must be declared first. Its parent folders do not exist yet, so a
    // test that writes the file by hand has to create them.
    std::string path = folder.file("config/tolva/settings.json");
    std::ostringstream diagnostics;
};

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    // A null value unsets the variable. The old value is copied into a string because setenv may
    // make the pointer from getenv invalid.
    void set(const char* name, const char* value) {
        const char* old = ::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        // Undone backwards, so that for a name set twice the oldest value is put back last and
        // stays.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

private:
    // Name and former value in the order of the calls; nullopt means that the variable was not
    // set.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(JsonPreferencesStoreLocation, FollowsTheXdgConfigFolder) {
    struct Case {
        const char* name;
        const char* xdg;
        const char* home;
        std::string path;
    };
    // Unset, empty and relative XDG values all lead to .config below HOME. A slash at the end of
    // either folder must not be doubled in the result.
    const Case cases[] = {
        {"xdg set", "/xdg/config", "/home/u", "/xdg/config/tolva/settings.json"},
        {"xdg with a slash at the end", "/xdg/config/", "/home/u", "/xdg/config/tolva/settings.json"},
        {"xdg unset", nullptr, "/home/u", "/home/u/.config/tolva/settings.json"},
        {"xdg empty", "", "/home/u/", "/home/u/.config/tolva/settings.json"},
        {"xdg relative is ignored", "relative/config", "/home/u", "/home/u/.config/tolva/settings.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one round only, so each case starts from the real environment and not from the
        // values of the case before.
        ScopedEnvironment environment;
        environment.set("XDG_CONFIG_HOME", c.xdg);
        environment.set("HOME", c.home);
        EXPECT_EQ(JsonPreferencesStore::defaultPath(), c.path);
    }
}

TEST_F(JsonPreferencesStoreTest, MissingFileReadsAsEmptyAndIsNotCreatedByReading) {
    JsonPreferencesStore store(path, &diagnostics);
    // The true and 0.7 below are the defaults of SettingsStore; the store itself only answers that
    // a key is absent.
    SettingsStore settings(store);
    EXPECT_TRUE(settings.autoConvert());
    EXPECT_DOUBLE_EQ(settings.pauseSeconds(), 0.7);
    EXPECT_FALSE(std::filesystem::exists(folder.file("config")));
    // Removing an absent key succeeds without a write, so not even the folders are made.
    EXPECT_TRUE(store.remove("tolva.autoConvert"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("config")));
    EXPECT_EQ(diagnostics.str(), "");
}

TEST_F(JsonPreferencesStoreTest, ValuesKeepTheirKindsAcrossStores) {
    {
        JsonPreferencesStore store(path, &diagnostics);
        // With a umask of 0, no permission bit is masked out, so the 0600 and 0700 checked below
        // have to come from the store itself. It must surround the first write, since that one
        // creates the folders.
        const mode_t previous = ::umask(0);
        EXPECT_TRUE(store.setBool("tolva.autoConvert", false));
        ::umask(previous);
        // A whole number stored as a real is easily read back as an integer, so its written form
        // has to keep the kind.
        EXPECT_TRUE(store.setDouble("tolva.pauseSeconds", 1.0));
        EXPECT_TRUE(store.set("whole", PreferenceValue::integer(-7)));
        EXPECT_TRUE(store.set("text", PreferenceValue::text("中文 \"quoted\"")));
        EXPECT_TRUE(store.setStringArray("tolva.excludedBundleIDs", {"com.a", "com.b"}));
        EXPECT_TRUE(
            store.set("mixed", PreferenceValue::array({PreferenceValue::boolean(true), PreferenceValue::real(0.5)})));
    }
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_EQ(permissionsOf(folder.file("config/tolva")), 0700u);
    EXPECT_EQ(permissionsOf(folder.file("config")), 0700u);

    // A new store remembers nothing, so the values below can only come from the file.
    JsonPreferencesStore reopened(path, &diagnostics);
    EXPECT_EQ(reopened.object("tolva.autoConvert"), PreferenceValue::boolean(false));
    EXPECT_EQ(reopened.object("tolva.pauseSeconds"), PreferenceValue::real(1.0));
    EXPECT_EQ(reopened.object("whole"), PreferenceValue::integer(-7));
    EXPECT_EQ(reopened.object("text"), PreferenceValue::text("中文 \"quoted\""));
    EXPECT_EQ(reopened.stringArray("tolva.excludedBundleIDs"), (std::vector<std::string>{"com.a", "com.b"}));
    EXPECT_EQ(reopened.object("mixed"),
              PreferenceValue::array({PreferenceValue::boolean(true), PreferenceValue::real(0.5)}));
    EXPECT_EQ(reopened.object("absent"), std::nullopt);

    EXPECT_TRUE(reopened.remove("whole"));
    EXPECT_EQ(JsonPreferencesStore(path, &diagnostics).object("whole"), std::nullopt);
    // A single name proves that none of the writes left a temporary file behind.
    EXPECT_EQ(entriesOf(folder.file("config/tolva")), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(diagnostics.str(), "");
}

TEST_F(JsonPreferencesStoreTest, ReadRulesApplyToHandWrittenFiles) {
    std::filesystem::create_directories(folder.file("config/tolva"));
    // Numbers stand in for booleans, 0 for false and 2 for true, but the string "true" does not
    // count as true.
    writeText(path, R"({"tolva.autoConvert": 0, "tolva.pauseOnIdle": "true", "tolva.pauseSeconds": 0.2,
                        "tolva.switchToChineseIME": 2, "tolva.excludedBundleIDs": ["com.a", 3],
                        "huge": 18446744073709551615})");
    JsonPreferencesStore store(path, &diagnostics);
    SettingsStore settings(store);
    EXPECT_FALSE(settings.autoConvert());
    EXPECT_FALSE(settings.pauseOnIdle());
    // The file says 0.2, which is raised to the shortest pause allowed.
    EXPECT_DOUBLE_EQ(settings.pauseSeconds(), 0.5);
    EXPECT_TRUE(settings.switchToChineseIME());
    // One element that is no string spoils the whole array; com.a is not returned alone.
    EXPECT_EQ(store.stringArray("tolva.excludedBundleIDs"), std::nullopt);
    // 2^64 - 1 is beyond the signed 64-bit range, so it is read as a real. The nearest double is
    // 2^64, and the literal here rounds to the same value.
    EXPECT_EQ(store.object("huge"), PreferenceValue::real(18446744073709551615.0));
}

TEST_F(JsonPreferencesStoreTest, ChangesFromOutsideAreSeen) {
    // The two stores share nothing but the path, as two processes would, so a change by one
    // reaches the other only through the file.
    JsonPreferencesStore store(path, &diagnostics);
    JsonPreferencesStore other(path, &diagnostics);
    SettingsStore settings(store);
    EXPECT_TRUE(settings.autoConvert());

    // The settings keep what they read until reloaded, as the shell does on every 0.25 s pulse.
    EXPECT_TRUE(other.setBool("tolva.autoConvert", false));
    settings.reload();
    EXPECT_FALSE(settings.autoConvert());

    // An edit in place, as a text editor that does not rename might make.
    writeText(path, R"({"tolva.autoConvert": true, "tolva.pauseSeconds": 2.5})");
    settings.reload();
    EXPECT_TRUE(settings.autoConvert());
    EXPECT_DOUBLE_EQ(settings.pauseSeconds(), 2.5);

    // Once the file is gone the default 0.7 has to return, not the 2.5 read last: a missing file
    // counts as empty.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    settings.reload();
    EXPECT_DOUBLE_EQ(settings.pauseSeconds(), 0.7);
}

// Two writers each change their own key: neither change is lost, because every write re-reads the
// file before changing it.
TEST_F(JsonPreferencesStoreTest, WritersDoNotLoseEachOthersChanges) {
    JsonPreferencesStore first(path, &diagnostics);
    JsonPreferencesStore second(path, &diagnostics);
    // object returns an optional, so this checks that the key is absent, not that its value is
    // false.
    EXPECT_FALSE(second.object("tolva.pauseOnIdle"));  // second has read the file before first writes
    EXPECT_TRUE(first.setBool("tolva.pauseOnIdle", true));
    EXPECT_TRUE(second.setDouble("tolva.pauseSeconds", 1.5));
    JsonPreferencesStore reader(path, &diagnostics);
    EXPECT_EQ(reader.object("tolva.pauseOnIdle"), PreferenceValue::boolean(true));
    EXPECT_EQ(reader.object("tolva.pauseSeconds"), PreferenceValue::real(1.5));
}

TEST_F(JsonPreferencesStoreTest, ValuesOfOtherKindsAreKeptWhenTheFileIsRewritten) {
    std::filesystem::create_directories(folder.file("config/tolva"));
    // null and nested objects have no PreferenceValue kind. The store still has to carry them
    // through a rewrite, or a change to one key would delete what somebody else put in the file.
    writeText(path, R"({"note": null, "nested": {"a": [1, 2]}, "tolva.autoConvert": true})");
    JsonPreferencesStore store(path, &diagnostics);
    EXPECT_EQ(store.object("nested"), std::nullopt);
    // rawJson gives the compact form, so the blanks of the handwritten text are gone.
    EXPECT_EQ(store.rawJson("nested"), R"({"a":[1,2]})");
    EXPECT_TRUE(store.setBool("tolva.autoConvert", false));
    EXPECT_EQ(store.rawJson("note"), "null");
    EXPECT_EQ(JsonPreferencesStore(path, &diagnostics).rawJson("nested"), R"({"a":[1,2]})");
}

TEST_F(JsonPreferencesStoreTest, CorruptFileReadsAsDefaultsAndIsKeptBeforeTheFirstWrite) {
    std::filesystem::create_directories(folder.file("config/tolva"));
    const std::string broken = "{\"tolva.autoConvert\": false,";  // cut short
    writeText(path, broken);
    JsonPreferencesStore store(path, &diagnostics);
    SettingsStore settings(store);

    // Asked twice on purpose: the complaint counted below must still appear only once.
    EXPECT_TRUE(settings.autoConvert());
    EXPECT_TRUE(settings.autoConvert());
    EXPECT_EQ(readText(path), broken);  // reading never touches it
    EXPECT_EQ(occurrences(diagnostics.str(), "cannot use the settings file " + path), 1u);
    EXPECT_EQ(occurrences(diagnostics.str(), "not valid JSON"), 1u);

    // The first change sets the copy aside, and the new file then starts from an empty object.
    EXPECT_TRUE(store.setDouble("tolva.pauseSeconds", 1.5));
    const auto names = entriesOf(folder.file("config/tolva"));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "settings.json");
    // Only the start of the copy's name is fixed; what follows the dash is found by listing the
    // folder.
    ASSERT_TRUE(names[1].starts_with("settings.json.corrupt-"));
    EXPECT_EQ(readText(folder.file("config/tolva/" + names[1])), broken);
    EXPECT_EQ(occurrences(diagnostics.str(),
                          "kept a copy of the unusable settings file as " + folder.file("config/tolva/" + names[1])),
              1u);

    // The new file holds the defaults plus the one change.
    JsonPreferencesStore reopened(path, &diagnostics);
    EXPECT_EQ(reopened.object("tolva.pauseSeconds"), PreferenceValue::real(1.5));
    // The broken text held a false for this key ahead of the cut, but nothing is salvaged from an
    // unusable file.
    EXPECT_EQ(reopened.object("tolva.autoConvert"), std::nullopt);
    EXPECT_TRUE(reopened.setBool("tolva.autoConvert", false));
    // The file is valid again, so another write makes no second copy.
    EXPECT_EQ(entriesOf(folder.file("config/tolva")).size(), 2u);
}

TEST_F(JsonPreferencesStoreTest, NonObjectFileIsUnusableToo) {
    std::filesystem::create_directories(folder.file("config/tolva"));
    writeText(path, "[true]");
    JsonPreferencesStore store(path, &diagnostics);
    // The text is valid JSON, but an array has no keys, and "0" is not taken as an index into it.
    EXPECT_EQ(store.object("0"), std::nullopt);
    EXPECT_NE(diagnostics.str().find("does not hold a JSON object"), std::string::npos);
    // Removing a key that is not there changes nothing, so the file is not replaced.
    EXPECT_TRUE(store.remove("tolva.autoConvert"));
    EXPECT_EQ(readText(path), "[true]");
    EXPECT_EQ(entriesOf(folder.file("config/tolva")), std::vector<std::string>{"settings.json"});
}

TEST_F(JsonPreferencesStoreTest, LinksAreFollowedOnlyWithinFoldersOfTheUsersOwn) {
    // Each case: where the settings file's folder is, where the link leads, and whether the
    // settings are read and written through it.
    struct Case {
        const char* name;
        bool sharedLinkFolder;    // the link sits in a folder anybody may write to (like /tmp)
        bool sharedTargetFolder;  // the target sits in one
        bool followed;
    };
    // Either shared folder is enough to refuse the link; it is followed only when both folders
    // belong to the user alone.
    const Case cases[] = {
        {"dotfile link in the configuration folder", false, false, true},
        {"link in a shared folder", true, false, false},
        {"link from the configuration folder into a shared folder", false, true, false},
    };
    for (const Case& c : cases) {
        TempFolder root;
        const std::string linkFolder = root.file("config");
        const std::string targetFolder = root.file("dotfiles");
        std::filesystem::create_directories(linkFolder);
        std::filesystem::create_directories(targetFolder);
        // 01777 is the mode of /tmp: writable by everyone, with the sticky bit. It is set by chmod
        // because the mode of a newly made folder is cut by the umask.
        if (c.sharedLinkFolder) ::chmod(linkFolder.c_str(), 01777);
        if (c.sharedTargetFolder) ::chmod(targetFolder.c_str(), 01777);
        const std::string target = targetFolder + "/settings.json";
        const std::string link = linkFolder + "/settings.json";
        writeText(target, R"({"tolva.autoConvert": false})");
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

        std::ostringstream messages;
        JsonPreferencesStore store(link, &messages);
        SettingsStore settings(store);
        // The target says false and the default is true, so this one value tells whether the link
        // was followed.
        EXPECT_EQ(settings.autoConvert(), !c.followed) << c.name;  // read through the link, or defaults
        // A link that is not followed makes the write fail too; the store does not put a file of
        // its own in its place.
        EXPECT_EQ(store.setBool("tolva.pauseOnIdle", true), c.followed) << c.name;
        // is_symlink looks at the link itself. Renaming a new file over it would leave a plain
        // file here and cut the target off from later changes.
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
        if (c.followed) {
            EXPECT_EQ(readText(target), "{\n  \"tolva.autoConvert\": false,\n  \"tolva.pauseOnIdle\": true\n}\n");
            // The target's folder must hold no leftovers of the write either.
            EXPECT_EQ(entriesOf(targetFolder), std::vector<std::string>{"settings.json"}) << c.name;
            EXPECT_EQ(messages.str(), "") << c.name;
            // An edit of the target is seen through the link (from the next reload, as on a pulse).
            writeText(target, R"({"tolva.autoConvert": true})");
            settings.reload();
            EXPECT_TRUE(settings.autoConvert()) << c.name;
        } else {
            EXPECT_EQ(readText(target), R"({"tolva.autoConvert": false})") << c.name;
            EXPECT_NE(messages.str().find("symbolic link"), std::string::npos) << c.name << messages.str();
            EXPECT_NE(store.lastError().find("symbolic link"), std::string::npos) << c.name;
        }
    }
}

TEST_F(JsonPreferencesStoreTest, FileWithASecondNameIsReadInTheUsersOwnFolder) {
    std::filesystem::create_directories(folder.file("config/tolva"));
    writeText(path, R"({"tolva.autoConvert": false})");
    // A hard link gives one file two names. Unlike the symbolic links refused above, it stops
    // neither reading nor writing here.
    ASSERT_EQ(::link(path.c_str(), folder.file("backup.json").c_str()), 0);
    JsonPreferencesStore store(path, &diagnostics);
    EXPECT_EQ(store.object("tolva.autoConvert"), PreferenceValue::boolean(false));
    EXPECT_TRUE(store.setBool("tolva.autoConvert", true));
    EXPECT_EQ(diagnostics.str(), "");
}

TEST_F(JsonPreferencesStoreTest, DeepOrHugeFilesAreUnusableLikeCorruptOnes) {
    // Nesting that would exhaust the stack of a recursive reader, under a key the program reads
    // or anywhere; a file too large to read quickly; and the deepest nesting still taken.
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // empty: the file is usable
    };
    // The enclosing object counts as a level, so 63 arrays inside it make 64, the deepest nesting
    // still taken. The pad alone is 1048576 bytes long, so the key and braces around it push that
    // file over the limit.
    const Case cases[] = {
        {"40000 levels under a read key", "{\"tolva.excludedBundleIDs\": " + nested(40000) + "}",
         "nested deeper than 64 levels"},
        {"70000 levels under another key", "{\"other\": " + nested(70000) + ", \"tolva.autoConvert\": false}",
         "nested deeper than 64 levels"},
        {"over 1 MiB", "{\"tolva.autoConvert\": false, \"pad\": \"" + std::string(1 << 20, 'x') + "\"}",
         "larger than 1048576 bytes"},
        {"64 levels", "{\"tolva.autoConvert\": false, \"other\": " + nested(63) + "}", ""},
    };
    for (const Case& c : cases) {
        TempFolder root;
        const std::string file = root.file("settings.json");
        writeText(file, c.text);
        std::ostringstream messages;
        JsonPreferencesStore store(file, &messages);
        SettingsStore settings(store);
        const bool usable = std::string(c.reason).empty();
        // An unusable file shows the default true, even in the second and third cases, where the
        // text itself says false. Only the 64-level file gets its false through.
        EXPECT_EQ(settings.autoConvert(), !usable) << c.name;
        // In the usable file the key is simply absent; in the others the whole content is dropped.
        EXPECT_EQ(store.stringArray("tolva.excludedBundleIDs"), std::nullopt) << c.name;
        if (usable) {
            EXPECT_EQ(messages.str(), "") << c.name;
            continue;
        }
        EXPECT_NE(messages.str().find(c.reason), std::string::npos) << c.name << ": " << messages.str();
        // A change keeps a copy of the file and writes a small new one.
        EXPECT_TRUE(store.setBool("tolva.pauseOnIdle", true)) << c.name << store.lastError();
        // Just the changed key is written; the false for tolva.autoConvert in the unusable text is
        // not carried over.
        EXPECT_EQ(readText(file), "{\n  \"tolva.pauseOnIdle\": true\n}\n") << c.name;
        const auto names = entriesOf(root.path());
        ASSERT_EQ(names.size(), 2u) << c.name;
        // The copy keeps the old text byte for byte, however large or deep. It is the second name
        // because the list is sorted.
        EXPECT_EQ(readText(root.file(names[1])), c.text) << c.name;
    }
}

TEST_F(JsonPreferencesStoreTest, WrittenFileStaysCompactAndWithinTheLimit) {
    // Values of other kinds are kept as they are, one line per key, without indentation.
    std::filesystem::create_directories(folder.file("config/tolva"));
    // 60 arrays inside the object make 61 levels, within the limit of 64, so the file is usable
    // and this value has to survive the rewrite unchanged.
    const std::string nested = std::string(60, '[') + std::string(60, ']');
    writeText(path, "{\"other\": " + nested + "}");
    JsonPreferencesStore store(path, &diagnostics);
    EXPECT_TRUE(store.setStringArray("tolva.excludedBundleIDs", {"a", "b"}));
    EXPECT_EQ(readText(path), "{\n  \"other\": " + nested + ",\n  \"tolva.excludedBundleIDs\": [\"a\",\"b\"]\n}\n");

    // A change that would make the file too large to read back is refused.
    const std::vector<std::string> many(70000, "org.example.application");
    // Each entry takes 23 characters plus two quotes and a comma, so 70000 of them need about 1.8
    // million bytes, well above 1048576.
    EXPECT_FALSE(store.setStringArray("tolva.excludedBundleIDs", many));
    EXPECT_NE(store.lastError().find("larger than 1048576 bytes"), std::string::npos) << store.lastError();
    // The refused list must not linger in the store either; it still answers with the two entries
    // written before.
    EXPECT_EQ(store.stringArray("tolva.excludedBundleIDs"), (std::vector<std::string>{"a", "b"}));
}

TEST_F(JsonPreferencesStoreTest, FailedWritesSayWhyAndChangeNothing) {
    JsonPreferencesStore store(path, &diagnostics);
    EXPECT_TRUE(store.setDouble("tolva.pauseSeconds", 1.5));
    const auto before = readText(path);

    // JSON has no notation for NaN or infinity, so such a number is refused before the file is
    // touched.
    EXPECT_FALSE(store.setDouble("tolva.pauseSeconds", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_NE(store.lastError().find("finite"), std::string::npos);
    EXPECT_FALSE(store.setDouble("tolva.pauseSeconds", std::numeric_limits<double>::infinity()));
    // The byte 0xFF never occurs in UTF-8, so this text could not be stored as valid JSON.
    EXPECT_FALSE(store.set("text", PreferenceValue::text("\xff not UTF-8")));
    EXPECT_NE(store.lastError().find("UTF-8"), std::string::npos);
    EXPECT_EQ(readText(path), before);
    // The store's own view has to match the file: the old number stays, and the refused text never
    // appears.
    EXPECT_EQ(store.object("tolva.pauseSeconds"), PreferenceValue::real(1.5));
    EXPECT_EQ(store.object("text"), std::nullopt);

    // A folder that cannot be made: a plain file stands where it should be.
    writeText(folder.file("blocker"), "");
    JsonPreferencesStore blocked(folder.file("blocker/tolva/settings.json"), &diagnostics);
    EXPECT_FALSE(blocked.setBool("tolva.autoConvert", false));
    EXPECT_NE(blocked.lastError().find("blocker/tolva"), std::string::npos);

    // A successful write clears the error left by the refused text, so lastError speaks of the
    // latest write. The failure of the blocked store was kept in that store alone.
    EXPECT_TRUE(store.setDouble("tolva.pauseSeconds", 2.0));
    EXPECT_EQ(store.lastError(), "");
}

}  // namespace
