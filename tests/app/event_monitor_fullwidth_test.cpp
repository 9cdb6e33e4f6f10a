#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/monitor/input_source_switcher.h"
#include "app/monitor/self_event_marker.h"
#include "event_monitor_bed.h"
#include "platform/text.h"
#include "sim/sim_input_sources.h"

// Full-width letters and digits in the head and tail taps, the re-engage of the
// Chinese input source they trigger, and the switch after a conversion, on the
// simulated desktop with the real switcher.
namespace tolva::test {
namespace {

using platform::EventType;
using platform::TapPlacement;
using sim::SimInputSources;

platform::InputSourceDescriptor source(std::string id, std::vector<std::string> languages,
                                       std::string_view type) {
    platform::InputSourceDescriptor descriptor;
    descriptor.category = std::string(platform::kKeyboardInputSourceCategory);
    descriptor.id = std::move(id);
    descriptor.languages = std::move(languages);
    descriptor.type = std::string(type);
    return descriptor;
}

class FullwidthMonitorTest : public MonitorBed {
protected:
    void SetUp() override {
        MonitorBed::SetUp();
        sources.addSource(source("com.apple.keylayout.ABC", {"en"}, platform::kKeyboardLayoutType));
        sources.addSource(
            source("com.apple.inputmethod.TCIM.Zhuyin", {"zh-Hant"}, platform::kKeyboardInputModeType));
        sources.setCurrentSource("com.apple.keylayout.ABC");
        platform::MainQueue& queue = desktop.mainQueue();
        monitor->setInputSourceSwitch(
            [this, &queue](const std::optional<platform::RunningApplication>& restore) {
                app::InputSourceSwitcher::switchToChinese(sources, queue, restore);
            });
    }

    // Presses a key that carries this text (UTF-8) instead of the layout's.
    void pressText(std::string_view text, platform::EventFlags modifiers = 0) {
        desktop.press(KeyCode::a, modifiers, platform::utf16FromUtf8(text));
    }
    std::string lastReceived() const {
        return notes->received().empty() ? std::string() : notes->received().back().text;
    }
    std::size_t switches() const { return sources.selections().size(); }

    // A tap placed after the monitor's head tap that does to key text what an
    // input method might: every "a" it sees becomes a full-width "ａ".
    void insertWideningTap() {
        widening = desktop.eventTaps().createTap(platform::TapLocation::session, TapPlacement::head,
                                                 platform::maskOf(EventType::keyDown),
                                                 [](platform::TapProxy&, EventType, platform::Event& event) {
                                                     char16_t units[platform::kKeyTextCapacity];
                                                     std::u16string text(units, event.unicodeString(units));
                                                     for (char16_t& unit : text) {
                                                         if (unit == u'a') unit = u'\uFF41';
                                                     }
                                                     event.setUnicodeString(text);
                                                     return platform::TapDisposition::pass;
                                                 });
        wideningSource = desktop.eventTaps().addToMainLoop(*widening);
        widening->setEnabled(true);
        // The newest head tap comes first: put the monitor's back in front.
        monitor->stop();
        ASSERT_TRUE(monitor->ensureRunning());
    }

    SimInputSources sources{desktop};
    std::unique_ptr<platform::EventTap> widening;
    std::unique_ptr<platform::TapLoopSource> wideningSource;
};

TEST_F(FullwidthMonitorTest, HeadTapGivesSessionAndApplicationAscii) {
    struct Case {
        const char* typed;
        const char* received;
    };
    const Case cases[] = {
        {"ａ", "a"}, {"Ｚ", "Z"}, {"１あ", "1あ"}, {"，", "，"}, {"\u3000", "\u3000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        pressText(c.typed);
        EXPECT_EQ(lastReceived(), c.received);
    }
    EXPECT_EQ(field(), "aZ1あ，\u3000");
    // The session saw the rewritten text; a double space converts the ASCII run.
    desktop.click();
    for (const char* key : {"ｓ", "ｕ", "３", "ｃ", "ｌ", "３"}) pressText(key);
    space();
    space();
    EXPECT_EQ(field(), "aZ1あ，\u3000你好");
}

TEST_F(FullwidthMonitorTest, NothingIsRewrittenUnderCommandOrControl) {
    pressText("ａ", Flag::command);
    EXPECT_EQ(lastReceived(), "ａ");
    pressText("ａ", Flag::control);
    EXPECT_EQ(lastReceived(), "ａ");
}

TEST_F(FullwidthMonitorTest, ReengagesOncePerIntervalWhileAnInputMethodIsCurrent) {
    setInputMethod(true);
    for (int key = 0; key < 10; ++key) {
        pressText("ａ");
        desktop.advance(0.05);
    }
    EXPECT_EQ(switches(), 1u);
    EXPECT_EQ(sources.selections().front().id, "com.apple.inputmethod.TCIM.Zhuyin");
    desktop.advance(0.5);
    pressText("ａ");
    desktop.settle();
    EXPECT_EQ(switches(), 2u);

    // A plain layout current: no re-engage however long the pause.
    setInputMethod(false);
    desktop.advance(2.0);
    for (int key = 0; key < 10; ++key) pressText("ａ");
    desktop.advance(1.0);
    EXPECT_EQ(switches(), 2u);
}

TEST_F(FullwidthMonitorTest, TailTapIsCreatedAndKeptEnabled) {
    auto tailTaps = [this] {
        std::vector<sim::SimEventTaps::TapInfo> tails;
        for (const auto& tap : desktop.eventTaps().taps()) {
            if (tap.placement == TapPlacement::tail) tails.push_back(tap);
        }
        return tails;
    };
    ASSERT_EQ(tailTaps().size(), 1u);
    EXPECT_EQ(tailTaps()[0].mask, 0x400u);
    EXPECT_TRUE(tailTaps()[0].enabled && tailTaps()[0].onMainLoop);

    desktop.eventTaps().disableSilently(TapPlacement::tail);
    EXPECT_FALSE(tailTaps()[0].enabled);
    EXPECT_TRUE(monitor->ensureRunning());
    EXPECT_TRUE(tailTaps()[0].enabled);

    desktop.eventTaps().disableBySystem(TapPlacement::tail, EventType::tapDisabledByTimeout);
    EXPECT_TRUE(tailTaps()[0].enabled);  // re-enabled on the notice itself

    monitor->stop();
    EXPECT_TRUE(tailTaps().empty());
    EXPECT_TRUE(monitor->ensureRunning());
    EXPECT_EQ(tailTaps().size(), 1u);
}

TEST_F(FullwidthMonitorTest, TailTapRewritesWhatLaterTapsWidenAndPassesEverything) {
    insertWideningTap();
    type("ca");
    // The session saw "ca" at the head; the application gets ASCII too.
    EXPECT_EQ(field(), "ca");
    EXPECT_EQ(notes->received().size(), 2u);  // nothing swallowed
    EXPECT_EQ(monitor->lastKeyNote(), "fullwidth→half (tail)");
    EXPECT_EQ(monitor->keysSeen(), 2);
    // A key the tail did not rewrite leaves the head's note.
    type("x");
    EXPECT_EQ(monitor->lastKeyNote(), "text=x buf=2");
    EXPECT_EQ(switches(), 0u);  // plain layout current

    // With an input method current the tail rewrite re-engages the source.
    setInputMethod(true);
    type("a");
    desktop.settle();
    EXPECT_EQ(field(), "caxa");
    EXPECT_EQ(switches(), 1u);
}

TEST_F(FullwidthMonitorTest, TailTapLeavesMarkedEventsAlone) {
    insertWideningTap();
    // A marked event that a later tap widens reaches the application as it is.
    sim::SimEvent marked = sim::SimEvent::key(KeyCode::a, true, 0, u"a");
    marked.setUserData(app::kSelfEventMarker);
    desktop.eventTaps().postToSystem(marked);
    desktop.settle();
    EXPECT_EQ(lastReceived(), "ａ");
    EXPECT_NE(monitor->lastKeyNote(), "fullwidth→half (tail)");
}

TEST_F(FullwidthMonitorTest, SwitchAfterConversionSelectsZhuyinAndBlocksAfterwards) {
    type("su3cl3 ");
    space();
    EXPECT_EQ(field(), "你好");
    ASSERT_EQ(switches(), 1u);
    EXPECT_EQ(sources.selections()[0], (SimInputSources::Selection{"com.apple.inputmethod.TCIM.Zhuyin",
                                                                   SimInputSources::Via::focusedProcess}));
    EXPECT_TRUE(monitor->imeBlocked());
}

TEST_F(FullwidthMonitorTest, SwitchFallsBackToSystemSelectionAndGivesTheFocusBack) {
    sources.setFocusedProcess(
        SimInputSources::FocusedProcess{std::nullopt, SimInputSources::Answer::timeout});
    type("su3cl3  ");
    desktop.advance(0.3);
    ASSERT_EQ(switches(), 1u);
    EXPECT_EQ(sources.selections()[0].via, SimInputSources::Via::systemWide);
    EXPECT_EQ(desktop.workspace().front(), notes);
    EXPECT_TRUE(monitor->imeBlocked());
}

}  // namespace
}  // namespace tolva::test
