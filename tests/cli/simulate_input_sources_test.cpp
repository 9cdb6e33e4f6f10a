/*
 * Checks which input source is chosen after a conversion or a full-width rewrite. A script
 * declares the sources, types, and then prints the current source, the selections made and the
 * switcher's steps. Those two lists grow over the run, so where a print stands decides how much it
 * shows. Sources are matched by name and language, and without any the conversion still happens
 * but no switch follows.
 */
#include <gtest/gtest.h>

#include <string>

#include "run_tolva.h"

// The input-source statements of `tolva simulate`: which source the switch
// picks after a conversion or a full-width rewrite, and how it selects it.
namespace {

using tolva::cli_test::run_tolva;
using tolva::cli_test::TolvaRun;

TolvaRun simulate(const std::string& script) { return run_tolva({"simulate"}, script); }

// A current English layout with one Simplified and one Traditional method. The Simplified one
// comes first, so picking the first Chinese source would give the wrong answer; Cangjie is
// expected.
const std::string kSources =
    "source com.apple.keylayout.ABC languages=en kind=layout current\n"
    "source com.apple.inputmethod.SCIM.ITABC languages=zh-Hans\n"
    "source com.apple.inputmethod.TCIM.Cangjie languages=zh-Hant\n";

TEST(SimulateInputSources, ConversionSwitchesToAChineseMethod) {
    const TolvaRun run = simulate(kSources +
                                  "print source\n"
                                  "type \"su3cl3  \"\n"
                                  "print field\n"
                                  "print source\n"
                                  "print selections\n"
                                  "print switcher\n"
                                  "print monitor\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Eight keys are the six letters and digits plus two spaces. imeBlocked turns true because the
    // switch has made an input method current.
    EXPECT_EQ(run.out,
              "source \"com.apple.keylayout.ABC\"\n"
              "field com.example.editor \"你好\"\n"
              "source \"com.apple.inputmethod.TCIM.Cangjie\"\n"
              "selections [\"system com.apple.inputmethod.TCIM.Cangjie\"]\n"
              "switcher [\"select system com.apple.inputmethod.TCIM.Cangjie\"]\n"
              "monitor keys=8 converts=1 canUndo=true tap=true imeBlocked=true\n");
}

// The input method is selected through the desktop's input-method control: the focused process's
// answer plays no part any more.
TEST(SimulateInputSources, ZhuyinByNameComesFirstWhateverTheFocusedProcessAnswers) {
    // The Bopomofo source has no language and comes last, so only its name can put it ahead of
    // Cangjie. ime off comes before the second typing because the first switch leaves an input
    // method active. The short wait gives a late extra step the chance to show up in the switcher
    // list.
    const TolvaRun run = simulate(kSources +
                                  "source com.example.keylayout.Bopomofo\n"
                                  "focused reject 5\n"
                                  "type \"su3cl3  \"\n"
                                  "print selections\n"
                                  "sources clear\n"
                                  "source com.apple.inputmethod.TCIM.Zhuyin languages=zh-Hant\n"
                                  "focused timeout\n"
                                  "ime off\n"
                                  "type \"su3cl3  \"\n"
                                  "wait 0.2\n"
                                  "print switcher\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // selections was printed before the second conversion and holds one entry; switcher was
    // printed at the end and holds both.
    EXPECT_EQ(run.out,
              "selections [\"system com.example.keylayout.Bopomofo\"]\n"
              "switcher [\"select system com.example.keylayout.Bopomofo\","
              "\"select system com.apple.inputmethod.TCIM.Zhuyin\"]\n");
}

TEST(SimulateInputSources, FullwidthKeyWhileAnInputMethodIsCurrentReengages) {
    // The switch after conversions is turned off, so the selection below can only come from the
    // full-width keys. Both use key code 0, so the rewrite to a and b follows the text and not the
    // code.
    const TolvaRun run = simulate(kSources +
                                  "set switchToChineseIME off\n"
                                  "ime on\n"
                                  "wait 1\n"
                                  "key 0 \"ａ\"\n"
                                  "key 0 \"ｂ\"\n"
                                  "print field\n"
                                  "print selections\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Two rewritten keys lead to a single selection, not one apiece.
    EXPECT_EQ(run.out,
              "field com.example.editor \"ab\"\n"
              "selections [\"system com.apple.inputmethod.TCIM.Cangjie\"]\n");
}

TEST(SimulateInputSources, NoSourcesNoSwitch) {
    const TolvaRun run = simulate("type \"su3cl3  \"\nprint source\nprint selections\nprint monitor\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // A missing source prints as a bare none, unlike a real identifier, which is quoted.
    EXPECT_EQ(run.out,
              "source none\n"
              "selections []\n"
              "monitor keys=8 converts=1 canUndo=true tap=true imeBlocked=false\n");
}

TEST(SimulateInputSources, MalformedStatementsStopTheScript) {
    const std::pair<const char*, const char*> cases[] = {
        {"source\n", "line 1: source takes an identifier"},
        {"source x kind=other\n", "line 1: source: unknown setting \"kind=other\""},
        {"source x zh\n", "line 1: source: unknown word \"zh\""},
        {"focused maybe\n", "line 1: focused: unknown answer \"maybe\""},
        {"focused accept after=x\n", "line 1: focused: after= takes a number of seconds"},
        {"sources all\n", "line 1: sources takes clear"},
    };
    for (const auto& [script, message] : cases) {
        SCOPED_TRACE(script);
        const TolvaRun run = simulate(script);
        EXPECT_EQ(run.status, 1);
        // Looks for a part of the message only, so text around it may change, but the line number
        // is included.
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
}

}  // namespace
