/*
 * Checks that a Fcitx5FieldHandoff, placed between a key source and its listener, stops telling
 * the listener of user keys while a published field file says that a live process handles the
 * field. The handoff is started on a ScriptedSource, which remembers the listener it is given, so
 * press() runs through the handoff and returns its verdict. The recording listener keeps every key
 * it hears of, so a `pass` can only come from the handoff itself.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "../app/temp_folder_fixture.h"
#include "linux/handled_field_file.h"
#include "linux/private_files.h"
#include "x11/fcitx5_field_handoff.h"

namespace {

using tolva::linux_host::HandledFieldFile;
using tolva::platform::KeyEvent;
using tolva::platform::KeyVerdict;

// A key source the test presses keys through.
class ScriptedSource final : public tolva::platform::KeySource {
public:
    bool start(tolva::platform::KeyListener& listener) override {
        listener_ = &listener;
        return true;
    }
    void stop() override { listener_ = nullptr; }
    bool isRunning() const override { return listener_ != nullptr; }
    void keepOnly(std::span<const tolva::platform::KeyChord>) override {}
    std::vector<tolva::platform::KeyChord> unclaimedChords() const override { return {}; }

    KeyVerdict press(char latin, bool own = false) {
        KeyEvent event;
        event.latin = latin;
        event.text = std::string(1, latin);
        event.own = own;
        // listener_ is null before start() and after stop(), so a key may be pressed only between
        // the two.
        return listener_->keyPressed(event);
    }

private:
    tolva::platform::KeyListener* listener_ = nullptr;
};

class RecordingListener final : public tolva::platform::KeyListener {
public:
    std::string keys;
    int caretMoves = 0;
    KeyVerdict keyPressed(const KeyEvent& event) override {
        keys += event.text;
        return KeyVerdict::keep;
    }
    void caretMayHaveMoved() override { ++caretMoves; }
};

TEST(Fcitx5FieldHandoffTest, KeysOfAFieldTheModuleWatchesPassUntold) {
    TempFolder folder;
    HandledFieldFile file(folder.file("tolva-fcitx5-field"), std::make_shared<tolva::linux_host::PosixPrivateFiles>());
    ScriptedSource source;
    RecordingListener listener;
    tolva::x11::Fcitx5FieldHandoff handoff(source, file);
    ASSERT_TRUE(handoff.start(listener));

    EXPECT_EQ(source.press('a'), KeyVerdict::keep) << "no file: the X11 monitor decides";
    // The test's own process id stands for the module, since it belongs to a process that is
    // certainly alive.
    ASSERT_TRUE(file.publish({::getpid(), true, "gedit"}));
    EXPECT_EQ(source.press('b'), KeyVerdict::pass);
    EXPECT_EQ(source.press('c'), KeyVerdict::pass);
    EXPECT_EQ(source.press('o', true), KeyVerdict::keep) << "own keys stay the listener's";
    EXPECT_TRUE(handoff.handedOver());
    ASSERT_TRUE(file.publish({::getpid(), false, ""}));
    EXPECT_EQ(source.press('d'), KeyVerdict::keep);
    // 'a' came before the hand-over, 'o' was an own key during it and 'd' came after it; 'b' and
    // 'c' never got here.
    EXPECT_EQ(listener.keys, "aod");
    EXPECT_EQ(listener.caretMoves, 2) << "the run ends when the hand-over starts and when it ends";

    // A module that died hands nothing over.
    const pid_t child = ::fork();
    // _exit() leaves out the exit handlers and buffered output that the child inherited from the
    // test program.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The child has been waited for, so its id no longer names a process; until then even an
    // exited child keeps its id.
    ASSERT_TRUE(file.publish({child, true, "gedit"}));
    EXPECT_EQ(source.press('e'), KeyVerdict::keep);
}

TEST(Fcitx5FieldHandoffTest, WithoutARuntimeFolderNothingIsHandedOver) {
    ScriptedSource source;
    RecordingListener listener;
    tolva::x11::Fcitx5FieldHandoff handoff(source, std::nullopt);
    ASSERT_TRUE(handoff.start(listener));
    // With no file to consult, the handoff still forwards the press and returns the listener's
    // verdict.
    EXPECT_EQ(source.press('a'), KeyVerdict::keep);
    EXPECT_EQ(listener.keys, "a");
}

}  // namespace
