#include "app/monitor/input_source_switcher.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sim/sim_desktop.h"
#include "sim/sim_input_sources.h"

namespace tolva::app {
namespace {

using platform::InputSourceDescriptor;
using platform::RunningApplication;
using sim::SimInputSources;
using Answer = SimInputSources::Answer;
using Via = SimInputSources::Via;

using Languages = std::optional<std::vector<std::string>>;

InputSourceDescriptor keyboard(std::optional<std::string> id, Languages languages,
                               std::optional<bool> selectCapable = std::nullopt) {
    InputSourceDescriptor source;
    source.category = std::string(platform::kKeyboardInputSourceCategory);
    source.id = std::move(id);
    source.languages = std::move(languages);
    source.selectCapable = selectCapable;
    source.type = std::string(platform::kKeyboardInputModeType);
    return source;
}

InputSourceDescriptor palette(std::string id, Languages languages) {
    auto source = keyboard(std::move(id), std::move(languages));
    source.category = std::string(platform::kPaletteInputSourceCategory);
    return source;
}

const auto kPinyin = keyboard("com.apple.inputmethod.SCIM.ITABC", Languages{{"zh-Hans"}});
const auto kCangjie = keyboard("com.example.inputmethod.Cangjie", Languages{{"zh-Hant"}});
const auto kZhuyin = keyboard("com.apple.inputmethod.TCIM.Zhuyin", Languages{{"zh-Hant"}});
const auto kAbc = keyboard("com.apple.keylayout.ABC", Languages{{"en"}});

struct SelectionCase {
    const char* name;
    std::vector<InputSourceDescriptor> sources;
    std::optional<std::string> chosen;
};

TEST(FindChineseSource, PicksZhuyinThenTraditionalThenAnyChinese) {
    const SelectionCase cases[] = {
        {"zhuyin beats earlier pinyin and cangjie", {kAbc, kPinyin, kCangjie, kZhuyin}, kZhuyin.id},
        {"traditional beats an earlier simplified source", {kPinyin, kCangjie}, kCangjie.id},
        {"a simplified source alone is taken", {kAbc, kPinyin}, kPinyin.id},
        {"first of two simplified sources",
         {kPinyin, keyboard("com.example.Wubi", Languages{{"zh-Hans"}})},
         kPinyin.id},
        {"first of two traditional sources",
         {keyboard("com.example.Array", Languages{{"zh-Hant"}}), kCangjie},
         "com.example.Array"},
        {"zh-HK counts as traditional without Hant",
         {kPinyin, keyboard("com.example.Cantonese", Languages{{"zh-HK"}})},
         "com.example.Cantonese"},
        {"zh-TW counts as traditional",
         {kPinyin, keyboard("com.example.tw", Languages{{"en", "zh-TW"}})},
         "com.example.tw"},
        {"zh-Hant-TW begins with zh-Hant",
         {kPinyin, keyboard("com.example.x", Languages{{"zh-Hant-TW"}})},
         "com.example.x"},
        {"zh-tw in lower case is only Chinese",
         {keyboard("com.example.lower", Languages{{"zh-tw"}}), kCangjie},
         kCangjie.id},
        {"TCIM in the id makes a source Chinese and traditional",
         {kPinyin, keyboard("com.apple.inputmethod.TCIM.Cangjie", std::nullopt)},
         "com.apple.inputmethod.TCIM.Cangjie"},
        {"TYIM in the id makes a source Chinese and traditional",
         {kPinyin, keyboard("com.apple.inputmethod.TYIM.Sucheng", Languages{std::vector<std::string>{}})},
         "com.apple.inputmethod.TYIM.Sucheng"},
        {"lower-case tcim is Chinese but not traditional",
         {keyboard("com.example.tcim.x", std::nullopt), kCangjie},
         kCangjie.id},
        {"lower-case tcim is still Chinese",
         {kAbc, keyboard("com.example.tcim.x", std::nullopt)},
         "com.example.tcim.x"},
        {"Hant in the id is traditional, hant is not",
         {keyboard("com.example.hant", Languages{{"zh"}}), keyboard("com.example.Hant", Languages{{"zh"}})},
         "com.example.Hant"},
        {"bopomofo layout without languages is returned at once",
         {kCangjie, keyboard("com.example.keylayout.bopomofo", std::nullopt), kZhuyin},
         "com.example.keylayout.bopomofo"},
        {"ZHUYIN in capitals is returned at once",
         {kCangjie, keyboard("com.example.ZHUYIN", Languages{{"zh"}})},
         "com.example.ZHUYIN"},
        {"select-capable false is never chosen",
         {keyboard("com.example.Zhuyin", Languages{{"zh-Hant"}}, false)},
         std::nullopt},
        {"select-capable false is skipped for a later source",
         {keyboard("com.example.Zhuyin", Languages{{"zh-Hant"}}, false), kPinyin},
         kPinyin.id},
        {"select-capable true and absent both pass",
         {keyboard("com.example.Zhuyin", Languages{{"zh-Hant"}}, true)},
         "com.example.Zhuyin"},
        {"palettes with Chinese languages are never chosen",
         {palette("com.apple.CharacterPaletteIM", Languages{{"zh-Hant"}}),
          palette("com.example.Zhuyin.palette", Languages{{"zh-Hant"}})},
         std::nullopt},
        {"a source without category is skipped",
         {[] {
              auto s = kZhuyin;
              s.category.reset();
              return s;
          }(),
          kPinyin},
         kPinyin.id},
        {"a source without id is skipped",
         {keyboard(std::nullopt, Languages{{"zh-Hant"}}), kPinyin},
         kPinyin.id},
        {"no Chinese source",
         {kAbc, keyboard("com.apple.inputmethod.Kotoeri", Languages{{"ja"}})},
         std::nullopt},
        {"empty list", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimDesktop desktop;
        SimInputSources sources{desktop};
        for (const auto& source : c.sources) sources.addSource(source);
        const auto chosen = InputSourceSwitcher::findChineseSource(sources);
        EXPECT_EQ(chosen ? chosen->id : std::nullopt, c.chosen);
        if (chosen) {
            // The descriptor comes back whole, with the platform's reference.
            EXPECT_NE(chosen->handle, 0u);
        }
    }
}

TEST(FindChineseSource, NoListFromTheSystemGivesNothing) {
    sim::SimDesktop desktop;
    SimInputSources sources{desktop};
    sources.addSource(kZhuyin);
    sources.faults.noSourceList = true;
    EXPECT_EQ(InputSourceSwitcher::findChineseSource(sources), std::nullopt);
}

TEST(InputSourceSwitcher, IsCJKVAndLanguages) {
    const std::pair<Languages, bool> cases[] = {
        {Languages{{"zh-Hans"}}, true},  {Languages{{"zh"}}, true},
        {Languages{{"en", "ja"}}, true}, {Languages{{"ko"}}, true},
        {Languages{{"vi"}}, true},       {Languages{{"vi-VN"}}, false},
        {Languages{{"jav"}}, false},     {Languages{{"en"}}, false},
        {Languages{{"ZH"}}, false},      {Languages{std::vector<std::string>{}}, false},
        {std::nullopt, false},
    };
    for (const auto& [languages, cjkv] : cases) {
        const auto source = keyboard("x", languages);
        SCOPED_TRACE(::testing::PrintToString(languages));
        EXPECT_EQ(InputSourceSwitcher::isCJKV(source), cjkv);
        EXPECT_EQ(InputSourceSwitcher::languages(source), languages.value_or(std::vector<std::string>{}));
    }
}

TEST(InputSourceSwitcher, KeyFocusPID) {
    struct Case {
        const char* name;
        std::function<void(SimInputSources&)> setUp;
        std::optional<platform::ProcessId> pid;
    };
    const Case cases[] = {
        {"focused process", [](SimInputSources&) {}, 42},
        {"front application by default",
         [](SimInputSources& s) { s.setFocusedProcess(SimInputSources::FocusedProcess{}); }, 501},
        {"no front application",
         [](SimInputSources& s) { s.setFocusedProcess(SimInputSources::FocusedProcess{}); }, std::nullopt},
        {"functions missing", [](SimInputSources& s) { s.faults.keyFocusFunctionsMissing = true; },
         std::nullopt},
        {"key-focus query fails", [](SimInputSources& s) { s.faults.keyFocusStatus = -50; }, std::nullopt},
        {"process id query fails", [](SimInputSources& s) { s.faults.processIdStatus = -600; }, std::nullopt},
        {"no focused process", [](SimInputSources& s) { s.setFocusedProcess(std::nullopt); }, std::nullopt},
        {"process id 0", [](SimInputSources& s) { s.setFocusedProcess(SimInputSources::FocusedProcess{0}); },
         std::nullopt},
        {"negative process id",
         [](SimInputSources& s) { s.setFocusedProcess(SimInputSources::FocusedProcess{-7}); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimDesktop desktop;
        if (std::string_view(c.name) != "no front application") {
            desktop.workspace().activate(desktop.workspace().addApplication("com.example.notes", "Notes"));
        }
        SimInputSources sources{desktop};
        sources.setFocusedProcess(SimInputSources::FocusedProcess{42});
        c.setUp(sources);
        EXPECT_EQ(InputSourceSwitcher::keyFocusPID(sources), c.pid);
    }
}

TEST(SelectInFocusedApp, SendsOneSelectRequestToTheFocusedProcess) {
    sim::SimDesktop desktop;
    SimInputSources sources{desktop};
    sources.addSource(kAbc);
    sources.addSource(kZhuyin);
    sources.setCurrentSource(*kAbc.id);
    sources.setFocusedProcess(SimInputSources::FocusedProcess{321});
    const auto zhuyin = InputSourceSwitcher::findChineseSource(sources);
    ASSERT_TRUE(zhuyin);

    EXPECT_TRUE(InputSourceSwitcher::selectInFocusedApp(sources, *zhuyin));
    ASSERT_EQ(sources.requests().size(), 1u);
    const auto& request = sources.requests().front();
    EXPECT_EQ(request.pid, 321);
    EXPECT_EQ(request.portName, "com.apple.tsm.portname");
    EXPECT_EQ(request.messageId, 7);
    EXPECT_EQ(request.entryKey, "tsmInputSourceSelectedInpSrcKey");
    EXPECT_EQ(request.entryValue, sources.flattenInputSource(*zhuyin));
    EXPECT_DOUBLE_EQ(request.sendTimeoutSeconds, 0.3);
    EXPECT_DOUBLE_EQ(request.receiveTimeoutSeconds, 0.3);
    EXPECT_EQ(sources.currentKeyboardInputSource()->id, kZhuyin.id);
    EXPECT_EQ(sources.selections(),
              (std::vector<SimInputSources::Selection>{{*kZhuyin.id, Via::focusedProcess}}));
}

TEST(SelectInFocusedApp, ReplyAndFailureOutcomes) {
    struct Case {
        const char* name;
        std::function<void(SimInputSources&, SimInputSources::FocusedProcess&)> setUp;
        bool accepted;
        bool requestSent;
    };
    using Process = SimInputSources::FocusedProcess;
    const Case cases[] = {
        {"no reply data", [](SimInputSources&, Process& p) { p.answer = Answer::silent; }, true, true},
        {"error code 0", [](SimInputSources&, Process& p) { p.answer = Answer::accept; }, true, true},
        {"non-zero error code",
         [](SimInputSources&, Process& p) {
             p.answer = Answer::reject;
             p.errorCode = 5;
         },
         false, true},
        {"negative error code",
         [](SimInputSources&, Process& p) {
             p.answer = Answer::reject;
             p.errorCode = -1;
         },
         false, true},
        {"reply that is no property list", [](SimInputSources&, Process& p) { p.answer = Answer::garbage; },
         true, true},
        {"dictionary without the error key", [](SimInputSources&, Process& p) { p.answer = Answer::noCode; },
         true, true},
        {"error key holding a text", [](SimInputSources&, Process& p) { p.answer = Answer::textCode; }, true,
         true},
        {"no reply in time", [](SimInputSources&, Process& p) { p.answer = Answer::timeout; }, false, true},
        {"reply within the time-out", [](SimInputSources&, Process& p) { p.replySeconds = 0.25; }, true,
         true},
        {"reply after the time-out", [](SimInputSources&, Process& p) { p.replySeconds = 0.45; }, false,
         true},
        {"no text-services port", [](SimInputSources&, Process& p) { p.answer = Answer::noPort; }, false,
         true},
        {"serialization fails", [](SimInputSources& s, Process&) { s.faults.serializationFails = true; },
         false, true},
        {"text-services functions missing",
         [](SimInputSources& s, Process&) { s.faults.textServicesFunctionsMissing = true; }, false, false},
        {"key-focus functions missing",
         [](SimInputSources& s, Process&) { s.faults.keyFocusFunctionsMissing = true; }, false, false},
        {"process id 0", [](SimInputSources&, Process& p) { p.pid = 0; }, false, false},
        {"flattening fails", [](SimInputSources& s, Process&) { s.faults.flatteningFails = true; }, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimDesktop desktop;
        SimInputSources sources{desktop};
        sources.addSource(kZhuyin);
        Process process{77};
        c.setUp(sources, process);
        sources.setFocusedProcess(process);
        const auto zhuyin = InputSourceSwitcher::findChineseSource(sources);
        ASSERT_TRUE(zhuyin);
        EXPECT_EQ(InputSourceSwitcher::selectInFocusedApp(sources, *zhuyin), c.accepted);
        EXPECT_EQ(sources.requests().size(), c.requestSent ? 1u : 0u);
    }
}

class FocusPulse : public ::testing::Test {
protected:
    FocusPulse() { workspace().activate(editor); }

    sim::SimWorkspace& workspace() { return desktop.workspace(); }
    std::optional<RunningApplication> running(sim::SimApplication& application) {
        return RunningApplication{application.bundleIdentifier(), application.name(),
                                  application.processIdentifier()};
    }

    // Runs one pulse through to its end and returns what it did.
    std::vector<std::string> pulseEvents(const std::optional<RunningApplication>& restore) {
        sources.clearEvents();
        InputSourceSwitcher::pulseFocusToEngageIME(sources, desktop.mainQueue(), restore);
        desktop.advance(0.1);
        EXPECT_TRUE(sources.engageWindowVisible());
        desktop.advance(0.05);
        EXPECT_FALSE(sources.engageWindowVisible());
        return sources.events();
    }

    sim::SimDesktop desktop;
    sim::SimApplication& editor = workspace().addApplication("com.example.editor", "Editor");
    SimInputSources sources{desktop};
};

TEST_F(FocusPulse, ShowsTheWindowThenGivesTheFocusBack) {
    const std::vector<std::string> expected = {"window create", "window front", "activate self", "window out",
                                               "activate com.example.editor pid=501"};
    EXPECT_EQ(pulseEvents(running(editor)), expected);
    EXPECT_EQ(workspace().front(), &editor);
    EXPECT_EQ(sources.engageWindowStyle(), platform::EngageWindowStyle{});

    // The window is made once and reused.
    const std::vector<std::string> again = {"window front", "activate self", "window out",
                                            "activate com.example.editor pid=501"};
    EXPECT_EQ(pulseEvents(running(editor)), again);
}

TEST_F(FocusPulse, RestoreRules) {
    sim::SimApplication& own = workspace().addApplication("app.tolva.mac", "Tolva");
    sim::SimApplication& anonymous = workspace().addApplication(std::nullopt, "Anonymous");
    sim::SimApplication& quitting = workspace().addApplication("com.example.quits", "Quits");
    const auto quittingApp = running(quitting);
    sources.quit(quitting.processIdentifier());

    const std::vector<std::string> notRestored = {"window create", "window front", "activate self",
                                                  "window out"};
    EXPECT_EQ(pulseEvents(std::nullopt), notRestored);
    EXPECT_EQ(workspace().front(), &own);

    const std::vector<std::string> noCreate(notRestored.begin() + 1, notRestored.end());
    EXPECT_EQ(pulseEvents(running(own)), noCreate);
    EXPECT_EQ(pulseEvents(quittingApp), noCreate);
    EXPECT_EQ(workspace().front(), &own);

    auto withAnonymous = noCreate;
    withAnonymous.push_back("activate ? pid=" + std::to_string(anonymous.processIdentifier()));
    EXPECT_EQ(pulseEvents(running(anonymous)), withAnonymous);
    EXPECT_EQ(workspace().front(), &anonymous);
}

class SwitchToChinese : public ::testing::Test {
protected:
    SwitchToChinese() {
        desktop.workspace().activate(editor);
        desktop.settle();
    }

    std::vector<std::string> switchNow() {
        const auto restore = desktop.workspace().frontmostApplication();
        InputSourceSwitcher::switchToChinese(sources, desktop.mainQueue(), restore);
        desktop.advance(1.0);
        return sources.events();
    }

    sim::SimDesktop desktop;
    sim::SimApplication& editor = desktop.workspace().addApplication("com.example.editor", "Editor");
    SimInputSources sources{desktop};
};

TEST_F(SwitchToChinese, FocusedProcessAcceptsSoNothingElseHappens) {
    sources.addSource(kPinyin);
    sources.addSource(kZhuyin);
    const std::vector<std::string> expected = {
        "request com.apple.inputmethod.TCIM.Zhuyin pid=501 -> accepted",
        "select focused com.apple.inputmethod.TCIM.Zhuyin pid=501"};
    EXPECT_EQ(switchNow(), expected);
    EXPECT_EQ(desktop.inputSource().currentKeyboardSourceKind(), platform::InputSourceKind::inputMethod);
}

TEST_F(SwitchToChinese, ReplyWithErrorCodeZeroCountsAsAccepted) {
    sources.addSource(kZhuyin);
    sources.setFocusedProcess(SimInputSources::FocusedProcess{std::nullopt, Answer::accept});
    switchNow();
    EXPECT_EQ(sources.selections(),
              (std::vector<SimInputSources::Selection>{{*kZhuyin.id, Via::focusedProcess}}));
    EXPECT_FALSE(sources.hasEngageWindow());
}

TEST_F(SwitchToChinese, RefusedRequestFallsBackToSystemSelectionAndPulse) {
    sources.addSource(kCangjie);
    sources.setFocusedProcess(SimInputSources::FocusedProcess{std::nullopt, Answer::reject, 3});
    const std::vector<std::string> expected = {
        "request com.example.inputmethod.Cangjie pid=501 -> rejected code=3",
        "select system com.example.inputmethod.Cangjie",
        "window create",
        "window front",
        "activate self",
        "window out",
        "activate com.example.editor pid=501"};
    EXPECT_EQ(switchNow(), expected);
    EXPECT_EQ(sources.currentKeyboardInputSource()->id, kCangjie.id);
    EXPECT_EQ(desktop.workspace().front(), &editor);
}

TEST_F(SwitchToChinese, SourceKnownOnlyByIdIsSelectedWithoutRequestOrPulse) {
    auto layout = keyboard("com.example.keylayout.Bopomofo", std::nullopt);
    layout.type = std::string(platform::kKeyboardLayoutType);
    sources.addSource(layout);
    const std::vector<std::string> expected = {"select system com.example.keylayout.Bopomofo"};
    EXPECT_EQ(switchNow(), expected);
    EXPECT_TRUE(sources.requests().empty());
    EXPECT_EQ(desktop.inputSource().currentKeyboardSourceKind(), platform::InputSourceKind::keyboardLayout);
}

TEST_F(SwitchToChinese, NoChineseSourceChangesNothing) {
    sources.addSource(kAbc);
    sources.setCurrentSource(*kAbc.id);
    EXPECT_TRUE(switchNow().empty());
    EXPECT_EQ(sources.currentKeyboardInputSource()->id, kAbc.id);
}

InputSourceDescriptor layout(std::string id, std::optional<bool> selectCapable = std::nullopt) {
    auto source = keyboard(std::move(id), Languages{{"en"}}, selectCapable);
    source.type = std::string(platform::kKeyboardLayoutType);
    return source;
}

TEST_F(SwitchToChinese, GivesTheSourceCurrentBeforeForTheWayBack) {
    const auto dvorak = layout("com.apple.keylayout.Dvorak");
    sources.addSource(layout("com.apple.keylayout.ABC"));
    sources.addSource(dvorak);
    sources.addSource(kZhuyin);
    sources.setCurrentSource(*dvorak.id);
    const auto before = InputSourceSwitcher::switchToChinese(sources, desktop.mainQueue(), std::nullopt);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->id, dvorak.id);

    sources.clearEvents();
    InputSourceSwitcher::returnToPlainLayout(sources, before);
    EXPECT_EQ(sources.events(), std::vector<std::string>{"select system com.apple.keylayout.Dvorak"});
    EXPECT_EQ(desktop.inputSource().currentKeyboardSourceKind(), platform::InputSourceKind::keyboardLayout);

    sources.clearSources();
    sources.addSource(kAbc);  // not a layout: nothing to switch to
    EXPECT_EQ(InputSourceSwitcher::switchToChinese(sources, desktop.mainQueue(), std::nullopt), std::nullopt);
}

TEST_F(SwitchToChinese, ReturnToPlainLayoutTakesTheOneBeforeElseTheFirstSelectableLayout) {
    const auto abc = layout("com.apple.keylayout.ABC");
    const auto dvorak = layout("com.apple.keylayout.Dvorak");
    struct Case {
        const char* name;
        std::vector<InputSourceDescriptor> sources;
        std::string current;
        std::optional<InputSourceDescriptor> before;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"the layout before", {kZhuyin, abc, dvorak}, *kZhuyin.id, dvorak, {"select system com.apple.keylayout.Dvorak"}},
        {"nothing known before", {kZhuyin, abc, dvorak}, *kZhuyin.id, std::nullopt,
         {"select system com.apple.keylayout.ABC"}},
        {"an input method before", {kZhuyin, abc}, *kZhuyin.id, kPinyin, {"select system com.apple.keylayout.ABC"}},
        {"unselectable layouts are skipped",
         {kZhuyin, layout("com.example.Locked", false), dvorak},
         *kZhuyin.id,
         std::nullopt,
         {"select system com.apple.keylayout.Dvorak"}},
        {"a layout is current already", {kZhuyin, abc, dvorak}, *abc.id, dvorak, {}},
        {"no layout at all", {kZhuyin, kPinyin}, *kZhuyin.id, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sources.clearSources();
        for (const auto& source : c.sources) sources.addSource(source);
        sources.setCurrentSource(c.current);
        sources.clearEvents();
        InputSourceSwitcher::returnToPlainLayout(sources, c.before);
        EXPECT_EQ(sources.events(), c.events);
    }
}

}  // namespace
}  // namespace tolva::app
