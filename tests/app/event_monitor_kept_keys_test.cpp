#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "event_monitor_bed.h"

// The keys the monitor asks the key source to be able to keep (on X11: the passive grabs it holds),
// step by step: only those it could act on in its present state.
namespace tolva::test {
namespace {

using platform::KeyChord;
using platform::KeyId;
using platform::Modifier;

std::string describe(const std::vector<KeyChord>& chords) {
    std::string text;
    for (const KeyChord& chord : chords) {
        if (!text.empty()) text += ' ';
        if (chord.modifiers.has(Modifier::control)) text += "ctrl+";
        if (chord.modifiers.has(Modifier::alt)) text += "alt+";
        if (chord.modifiers.has(Modifier::super)) text += "super+";
        if (chord.modifiers.has(Modifier::shift)) text += "shift+";
        switch (chord.key) {
            case KeyId::space: text += "space"; break;
            case KeyId::returnKey: text += "return"; break;
            case KeyId::keypadEnter: text += "enter"; break;
            case KeyId::other: text += chord.latin; break;
            default: text += "key" + std::to_string(static_cast<int>(chord.key)); break;
        }
    }
    return text;
}

class KeptKeysTest : public MonitorBed {
protected:
    std::string kept() { return describe(desktop.keys().wantedChords()); }
};

constexpr const char* kHotkeys = "ctrl+alt+c ctrl+alt+z";

TEST_F(KeptKeysTest, EachStateKeepsOnlyTheKeysThatCanActInIt) {
    struct Step {
        const char* what;
        std::function<void(KeptKeysTest&)> act;
        std::string kept;
    };
    const std::vector<Step> steps = {
        {"running, nothing typed", [](KeptKeysTest&) {}, kHotkeys},
        {"a run: Return may convert", [](KeptKeysTest& t) { t.type("su3"); }, std::string(kHotkeys) + " return enter"},
        {"a run ending with a space: the next space may convert", [](KeptKeysTest& t) { t.type("cl3 "); },
         std::string(kHotkeys) + " space shift+space return enter"},
        {"converted: the editing undo may act", [](KeptKeysTest& t) { t.space(); }, std::string(kHotkeys) + " super+z"},
        {"an arrow key ends run and undo", [](KeptKeysTest& t) { t.press(KeyCode::leftArrow); }, kHotkeys},
        {"English with a space", [](KeptKeysTest& t) { t.type("hello "); },
         std::string(kHotkeys) + " space shift+space return enter"},
        {"undone with the hotkey",
         [](KeptKeysTest& t) {
             t.type("su3cl3  ");
             t.press(KeyCode::z, Flag::control | Flag::option);
         },
         kHotkeys},
    };
    for (const Step& step : steps) {
        step.act(*this);
        EXPECT_EQ(kept(), step.kept) << step.what << "; field: " << field();
    }
}

// In an excluded application nothing is fed to the run, so no space or Return is kept there.
TEST_F(KeptKeysTest, AnExcludedApplicationKeepsOnlyTheHotkeys) {
    setExcluded({std::string(kNotes)});
    type("su3cl3 ");
    EXPECT_EQ(kept(), kHotkeys);
    EXPECT_EQ(field(), "su3cl3 ");
}

}  // namespace
}  // namespace tolva::test
