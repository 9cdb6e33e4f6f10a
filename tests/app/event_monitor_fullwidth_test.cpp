#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "event_monitor_bed.h"
#include "platform/text.h"

// Full-width letters and digits folded to ASCII for the session and the application, the
// re-engage of the Chinese input method they trigger, and the switch after a conversion.
namespace tolva::test {
namespace {

class FullwidthMonitorTest : public MonitorBed {
protected:
    void SetUp() override {
        MonitorBed::SetUp();
        addInputMethods();
    }

    // Presses a key that carries this text (UTF-8) instead of the layout's.
    void pressText(std::string_view text, sim::EventFlags modifiers = 0) {
        desktop.press(KeyCode::a, modifiers, platform::utf16FromUtf8(text));
    }
    std::string lastReceived() const {
        return notes->received().empty() ? std::string() : notes->received().back().text;
    }
    const std::vector<std::string>& selections() { return desktop.inputMethods().selections(); }
    std::size_t switches() { return selections().size(); }
};

TEST_F(FullwidthMonitorTest, HeadTapGivesSessionAndApplicationAscii) {
    struct Case {
        const char* typed;
        const char* received;
    };
    const Case cases[] = {
        // A folded text is typed one character per key: "１あ" arrives as "1", then "あ".
        {"ａ", "a"}, {"Ｚ", "Z"}, {"１あ", "あ"}, {"，", "，"}, {"\u3000", "\u3000"},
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
    EXPECT_EQ(selections().front(), "chewing");
    // Another input method current again (the Zhuyin one is selected only when it is not current):
    // the next re-engage comes once the interval has passed.
    desktop.inputMethods().setCurrent("keyboard-us");
    setInputMethod(true);
    pressText("ａ");
    desktop.settle();
    EXPECT_EQ(switches(), 1u);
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

TEST_F(FullwidthMonitorTest, SwitchAfterConversionSelectsZhuyinAndBlocksAfterwards) {
    type("su3cl3 ");
    space();
    EXPECT_EQ(field(), "你好");
    ASSERT_EQ(switches(), 1u);
    EXPECT_EQ(selections()[0], "chewing");
    EXPECT_TRUE(monitor->imeBlocked());
}

}  // namespace
}  // namespace tolva::test
