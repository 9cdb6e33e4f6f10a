#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/settings_store.h"
#include "app/shell/exclusion_editor.h"
#include "sim/memory_preferences_store.h"
#include "sim/sim_clock.h"
#include "sim/sim_main_queue.h"
#include "sim/sim_own_application.h"
#include "sim/sim_workspace.h"

namespace tolva::app {
namespace {

using Identifiers = std::vector<std::string>;

class ExclusionEditorTest : public testing::Test {
protected:
    void SetUp() override { workspace.activate(terminal); }

    Identifiers stored() const {
        return preferences.stringArray(SettingsStore::kExcludedBundleIDsKey).value_or(Identifiers{"(absent)"});
    }

    sim::SimClock clock{1000.0};
    sim::SimMainQueue mainQueue{clock};
    sim::SimWorkspace workspace{mainQueue};
    sim::SimApplication& tolva = workspace.addApplication("app.tolva.mac", "Tolva");
    sim::SimApplication& terminal = workspace.addApplication("com.apple.Terminal", "Terminal");
    sim::SimOwnApplication application{workspace, tolva, {"tolva"}};
    sim::MemoryPreferencesStore preferences;
    SettingsStore settings{preferences};
    ExclusionEditor editor{settings, {workspace, application}};
};

TEST_F(ExclusionEditorTest, ShowFillsTheTextFromTheSettingAndComesToTheFront) {
    EXPECT_FALSE(editor.isVisible());
    preferences.setStringArray(SettingsStore::kExcludedBundleIDsKey, {"com.a", "com.b"});
    editor.show();
    EXPECT_EQ(editor.text(), "com.a\ncom.b");
    EXPECT_EQ(editor.pendingFront(), "com.apple.Terminal");  // read before activating itself
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.isKey());
    EXPECT_EQ(application.activations(), 1u);
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, "app.tolva.mac");
}

TEST_F(ExclusionEditorTest, MalformedOrMissingSettingShowsAnEmptyText) {
    editor.show();
    EXPECT_EQ(editor.text(), "");
    preferences.set(SettingsStore::kExcludedBundleIDsKey, platform::PreferenceValue::text("com.a"));
    editor.show();
    EXPECT_EQ(editor.text(), "");
}

TEST_F(ExclusionEditorTest, AddFrontAddsTheRememberedApplicationOnce) {
    editor.show();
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
    workspace.activate(tolva);  // opened from the settings window
    editor.show();
    editor.addFront();
    EXPECT_EQ(editor.text(), "");

    workspace.deactivateAll();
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
    EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace tolva::app
