/*
 * The editor runs here against preferences held in memory, to pin down when it reads and when it
 * writes the exclusion setting. Showing it loads the text and asks once for the application in
 * front; editing and adding change only the text; saving cleans the text, stores it and hides the
 * editor. Closing hides it without storing, and the next show starts again from the setting.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/settings_store.h"
#include "app/shell/exclusion_editor.h"
#include "sim/memory_preferences_store.h"

namespace tolva::app {
namespace {

using Identifiers = std::vector<std::string>;

class ExclusionEditorTest : public testing::Test {
protected:
    Identifiers stored() const {
        // The marker entry tells a key that was never written from a stored empty list, which
        // reads back as no entries.
        return preferences.stringArray(SettingsStore::kExcludedBundleIDsKey).value_or(Identifiers{"(absent)"});
    }

    // The application the editor offers, as its owner tells it.
    std::optional<std::string> front = "com.apple.Terminal";
    // The order of these three members matters: the settings refer to the preferences and the
    // editor to the settings, so each has to be built after the one it uses.
    sim::MemoryPreferencesStore preferences;
    SettingsStore settings{preferences};
    // The callback reads `front` at the time of the call, so a test can change the application
    // between two shows.
    ExclusionEditor editor{settings, [this] { return front; }};
};

TEST_F(ExclusionEditorTest, ShowFillsTheTextFromTheSettingAndRemembersTheApplicationToOffer) {
    EXPECT_FALSE(editor.isVisible());
    preferences.setStringArray(SettingsStore::kExcludedBundleIDsKey, {"com.a", "com.b"});
    editor.show();
    front = "org.example.Later";  // read at the show only
    EXPECT_EQ(editor.text(), "com.a\ncom.b");
    EXPECT_EQ(editor.pendingFront(), "com.apple.Terminal");
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.isKey());
}

TEST_F(ExclusionEditorTest, MalformedOrMissingSettingShowsAnEmptyText) {
    editor.show();
    EXPECT_EQ(editor.text(), "");
    // A single text where a list is expected counts as no list, rather than as a list of one.
    preferences.set(SettingsStore::kExcludedBundleIDsKey, platform::PreferenceValue::text("com.a"));
    editor.show();
    EXPECT_EQ(editor.text(), "");
}

TEST_F(ExclusionEditorTest, AddFrontAddsTheRememberedApplicationOnce) {
    editor.show();
    // The final line feed is deliberate: the added identifier has to continue on that empty line
    // without leaving a blank one.
    editor.setText("com.a\n");
    editor.addFront();
    editor.addFront();
    EXPECT_EQ(editor.text(), "com.a\ncom.apple.Terminal");
    EXPECT_EQ(stored(), Identifiers{"(absent)"});  // only save stores
    editor.save();
    EXPECT_EQ(stored(), (Identifiers{"com.a", "com.apple.Terminal"}));
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(ExclusionEditorTest, AddFrontDoesNothingWhenThisApplicationOrNoneWasInFront) {
    // This is the application's own identifier; offering it would let the user exclude the
    // editor's own program.
    front = "app.tolva.mac";  // opened from the settings window
    editor.show();
    editor.addFront();
    EXPECT_EQ(editor.text(), "");

    front.reset();
    // Showing again while still visible asks for the front application anew, so the earlier answer
    // does not stay on offer.
    editor.show();
    EXPECT_EQ(editor.pendingFront(), std::nullopt);
    editor.addFront();
    EXPECT_EQ(editor.text(), "");
}

TEST_F(ExclusionEditorTest, SaveStoresTheCleanedList) {
    editor.show();
    editor.setText("com.apple.Terminal\n\n  com.foo.Bar \n# a note\ncom.apple.Terminal");
    editor.save();
    EXPECT_EQ(stored(), (Identifiers{"com.apple.Terminal", "com.foo.Bar"}));

    editor.show();
    // The text is rebuilt from the stored list, so the note, the padding and the repeated line are
    // gone.
    EXPECT_EQ(editor.text(), "com.apple.Terminal\ncom.foo.Bar");
    editor.setText("");
    editor.save();
    EXPECT_EQ(stored(), Identifiers{});  // an empty array, not an absent key
}

TEST_F(ExclusionEditorTest, CloseKeepsUnsavedTextUntilTheNextShow) {
    preferences.setStringArray(SettingsStore::kExcludedBundleIDsKey, {"com.a"});
    editor.show();
    editor.setText("com.a\ncom.edited");
    editor.close();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.text(), "com.a\ncom.edited");
    // The edit lives only in the text: closing leaves the setting as it was.
    EXPECT_EQ(stored(), Identifiers{"com.a"});
    editor.show();
    EXPECT_EQ(editor.text(), "com.a");
}

TEST_F(ExclusionEditorTest, ObserversHearTheEditorsOwnChanges) {
    int changes = 0;
    Subscription subscription = editor.observe([&] { ++changes; });
    editor.show();
    editor.addFront();
    editor.addFront();  // nothing added, nothing reported
    editor.close();
    // The three are the show, the first addition and the close.
    EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace tolva::app
