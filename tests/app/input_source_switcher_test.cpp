/*
 * Covers picking a Chinese input method, switching to it and going back to a plain keyboard
 * layout. The pick works on a bare list; the switch selects the pick in the framework it is given
 * and returns the identifier that was current, which the caller keeps and hands to the way back. A
 * simulated framework logs what was selected, so the tests can also prove that nothing was asked
 * of it.
 */
#include "app/monitor/input_source_switcher.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/sim_input_methods.h"
#include "sim/sim_services.h"

namespace tolva::app {
namespace {

using platform::InputMethod;
using platform::InputMethodKind;

// The id fills the first two fields, so a word such as bopomofo is found whichever of them is
// searched.
InputMethod method(const std::string& id, std::vector<std::string> languages,
                   InputMethodKind kind = InputMethodKind::inputMethod) {
    return {id, id, std::move(languages), kind};
}

const InputMethod kUs = method("keyboard-us", {"en"}, InputMethodKind::plainLayout);
const InputMethod kPinyin = method("pinyin", {"zh_CN"});
const InputMethod kCangjie = method("cangjie", {"zh_TW"});
const InputMethod kChewing = method("chewing", {"zh_TW"});

TEST(FindChineseMethod, PicksZhuyinThenTraditionalThenAnyChinese) {
    struct Case {
        const char* name;
        std::vector<InputMethod> methods;
        std::optional<std::string> chosen;
    };
    // Rank goes before list order: of pinyin, cangjie and chewing the last one wins. Within the
    // Zhuyin rank the earlier entry wins, so m17n:zh:bopomofo, even without languages, is taken
    // ahead of chewing.
    const Case cases[] = {
        {"chewing beats earlier pinyin and cangjie", {kUs, kPinyin, kCangjie, kChewing}, "chewing"},
        {"traditional beats an earlier simplified method", {kPinyin, kCangjie}, "cangjie"},
        {"a simplified method alone is taken", {kUs, kPinyin}, "pinyin"},
        {"zh-HK and zh_HK count as traditional", {kPinyin, method("cantonese", {"zh_HK"})}, "cantonese"},
        {"zh-Hant-TW begins with zh-Hant", {kPinyin, method("x", {"zh-Hant-TW"})}, "x"},
        {"bopomofo in the name without languages is taken at once",
         {kCangjie, method("m17n:zh:bopomofo", {}), kChewing},
         "m17n:zh:bopomofo"},
        {"ZHUYIN in capitals is taken at once", {kCangjie, method("ZHUYIN", {"zh"})}, "ZHUYIN"},
        {"a layout tagged Chinese is a plain layout, never chosen",
         {method("keyboard-cn", {"zh_CN"}, InputMethodKind::plainLayout), kPinyin},
         "pinyin"},
        {"a method without identifier is skipped", {method("", {"zh_TW"}), kPinyin}, "pinyin"},
        {"no Chinese method", {kUs, method("anthy", {"ja"})}, std::nullopt},
        {"empty list", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen = InputSourceSwitcher::findChineseMethod(c.methods);
        EXPECT_EQ(chosen ? std::optional<std::string>(chosen->identifier) : std::nullopt, c.chosen);
    }
}

class SwitchTest : public ::testing::Test {
protected:
    // keyboard-de is current although keyboard-us comes first, so a return to the layout before
    // can be told from a fall back to the first layout.
    void SetUp() override {
        methods.addMethod(kUs);
        methods.addMethod(method("keyboard-de", {"de"}, InputMethodKind::plainLayout));
        methods.addMethod(kChewing);
        methods.setCurrent("keyboard-de");
    }

    // Declared before methods, which is constructed from it.
    sim::SimInputSource state;
    sim::SimInputMethods methods{state};
};

TEST_F(SwitchTest, SwitchGivesTheMethodBeforeAndTheWayBackTakesIt) {
    const auto before = InputSourceSwitcher::switchToChinese(methods);
    EXPECT_EQ(before, "keyboard-de");
    EXPECT_EQ(methods.currentIdentifier(), "chewing");
    // Already current: nothing is selected again.
    EXPECT_EQ(InputSourceSwitcher::switchToChinese(methods), std::nullopt);
    InputSourceSwitcher::returnToPlainLayout(methods, before);
    // Three calls but two entries: the second switch selected nothing.
    EXPECT_EQ(methods.selections(), (std::vector<std::string>{"chewing", "keyboard-de"}));
}

TEST_F(SwitchTest, WayBackTakesTheFirstLayoutWhenTheOneBeforeIsNoLayoutAndNothingWhenNoMethodIsCurrent) {
    // setCurrent does not count as a selection, so the log below holds only what the switcher
    // asked for.
    methods.setCurrent("chewing");
    // chewing is in the list but is no plain layout, so the first layout, keyboard-us, is taken
    // instead.
    InputSourceSwitcher::returnToPlainLayout(methods, std::string("chewing"));
    EXPECT_EQ(methods.currentIdentifier(), "keyboard-us");
    // keyboard-us is current by now, so no input method is left to go back from, and keyboard-de
    // is not selected although it exists.
    InputSourceSwitcher::returnToPlainLayout(methods, std::string("keyboard-de"));
    EXPECT_EQ(methods.selections(), std::vector<std::string>{"keyboard-us"});
}

TEST_F(SwitchTest, AFrameworkThatRefusesChangesNothing) {
    // A refusal gives nullopt, just as an already current method does, so a caller holding nullopt
    // has no switch to undo.
    methods.setRefusing(true);
    EXPECT_EQ(InputSourceSwitcher::switchToChinese(methods), std::nullopt);
    EXPECT_EQ(methods.currentIdentifier(), "keyboard-de");
}

}  // namespace
}  // namespace tolva::app
