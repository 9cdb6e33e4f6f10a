#include <gtest/gtest.h>

#include <string>

#include "app/diagnostics/status_file.h"
#include "event_monitor_bed.h"

// What the event log and the status file keep of the typed text, and keys a backend could not keep.
namespace tolva::test {
namespace {

class PrivacyTest : public MonitorBed {
protected:
    void SetUp() override {
        MonitorBed::SetUp();
        preferences.remove(app::SettingsStore::kLogTypedTextKey);  // the default: off
    }

    std::string writtenFiles() const {
        app::writeStatusFile(app::currentStatusSnapshot(
            true, true, true, app::MonitorStatus{monitor->keysSeen(), monitor->converts(), monitor->lastKeyNote()}));
        return files->contents("/sim-tmp/tolva-events.log").value_or("") + "\n" +
               files->contents("/sim-tmp/tolva-status.txt").value_or("");
    }
};

TEST_F(PrivacyTest, ATypedPasswordReachesNeitherFileByDefault) {
    settings.setBool(app::SettingsStore::kPauseOnIdleKey, true);
    type("hunter2");
    desktop.advance(1.0);  // an idle pause: logged as an account name
    EXPECT_NE(writtenFiles().find("skip=latin-account"), std::string::npos);
    type("xyzzy");
    press(KeyCode::returnKey);  // Return tries to convert: the refusal is logged
    type("sw0rd  ");            // a double space: logged too
    const std::string written = writtenFiles();
    for (const char* secret : {"hunter2", "xyzzy", "sw0rd", "hunter", "zzy"}) {
        EXPECT_EQ(written.find(secret), std::string::npos) << secret << " in:\n" << written;
    }
    EXPECT_NE(written.find("len=7 skip=latin-account"), std::string::npos) << written;
}

TEST_F(PrivacyTest, TheChineseTypedIsKeptAndAnUndoDoesNotRevealTheKeys) {
    type("su3cl3  ");
    ASSERT_EQ(field(), "你好");
    press(KeyCode::z, Flag::control | Flag::option);
    ASSERT_EQ(field(), "su3cl3 ");
    const std::string written = writtenFiles();
    EXPECT_NE(written.find("ok -> 你好"), std::string::npos) << written;
    EXPECT_EQ(written.find("su3cl3"), std::string::npos) << written;
}

TEST_F(PrivacyTest, TypedTextLoggingShowsTheBufferWhenTurnedOn) {
    settings.setBool(app::SettingsStore::kLogTypedTextKey, true);
    type("su3cl3  ");
    EXPECT_NE(writtenFiles().find("buf=\"su3cl3 \" ok -> 你好"), std::string::npos);
}

// A backend that cannot keep the second space (X11 without the grab) lets it through; the monitor
// deletes it with the run.
TEST_F(PrivacyTest, ASpaceThatCouldNotBeKeptIsDeletedWithTheRun) {
    desktop.keys().setKeepableOnlyWhenClaimed(true);
    desktop.keys().setUnclaimable({platform::KeyId::space, platform::KeyId::returnKey});
    notes->field().insert("Hi ");  // text from before the run stays untouched
    type("su3cl3  ");
    EXPECT_EQ(field(), "Hi 你好");
    type("su3cl3");
    press(KeyCode::returnKey);
    EXPECT_EQ(field(), "Hi 你好你好\n");
}

}  // namespace
}  // namespace tolva::test
