#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input_session.h"

namespace tolva::engine {

void PrintTo(const InputResult& r, std::ostream* os) {
    *os << "{swallow=" << r.swallow;
    if (r.replacement) {
        *os << " insert='" << r.replacement->insert << "' original='" << r.replacement->original
            << "' delete=" << r.replacement->deleteCount;
    }
    *os << "}";
}

namespace {

// Stands in for the engine's replacement(): answers from a table and records
// every buffer it was asked about.
struct FakePlanner {
    std::map<std::string, std::string, std::less<>> answers;
    std::vector<std::string> asked;

    ReplacementPlanner function() {
        return [this](std::string_view buffer) -> std::optional<std::string> {
            asked.emplace_back(buffer);
            auto it = answers.find(buffer);
            if (it == answers.end()) return std::nullopt;
            return it->second;
        };
    }
};

Input text(std::string s) { return Input{Input::Kind::text, std::move(s)}; }
Input key(Input::Kind kind) { return Input{kind, {}}; }

const Input kSpace = key(Input::Kind::space);
const Input kBackspace = key(Input::Kind::backspace);
const Input kUndo = key(Input::Kind::undo);
const Input kConvert = key(Input::Kind::manualConvert);
const Input kBoundary = key(Input::Kind::boundary);
const Input kTick = key(Input::Kind::tick);

InputResult nothing() { return {}; }
InputResult edit(bool swallow, std::string insert, std::string original, std::size_t delete_count) {
    return {swallow, Replacement{std::move(insert), std::move(original), delete_count}};
}

class InputSessionTest : public ::testing::Test {
protected:
    InputSessionTest() {
        planner.answers = {{"su3cl3 ", "速度"}, {"su3cl3", "速度"}, {"5j/ ", "中"}, {"ji3", "我"}};
    }

    InputResult feed(const Input& input, double now = 0.0) {
        return session.handle(input, settings, plan, now);
    }
    // Feeds one input per ASCII key; returns the last result.
    InputResult type(std::string_view keys, double now = 0.0) {
        InputResult last;
        for (char c : keys) last = feed(c == ' ' ? kSpace : text(std::string(1, c)), now);
        return last;
    }

    FakePlanner planner;
    ReplacementPlanner plan = planner.function();
    ConvertSettings settings{true, 0.0, true};
    InputSession session;
};

TEST_F(InputSessionTest, NewSessionIsEmpty) {
    EXPECT_EQ(session.buffer(), "");
    EXPECT_FALSE(session.can_undo());
}

TEST_F(InputSessionTest, DoubleSpaceConvertsEverythingTypedAndSwallowsTheSecondSpace) {
    EXPECT_EQ(type("su3cl3 "), nothing());
    EXPECT_EQ(session.buffer(), "su3cl3 ");
    EXPECT_EQ(feed(kSpace), edit(true, "速度", "su3cl3 ", 7));
    EXPECT_EQ(planner.asked, std::vector<std::string>{"su3cl3 "});
    EXPECT_EQ(session.buffer(), "");
    EXPECT_TRUE(session.can_undo());

    // Typing afterwards starts a fresh buffer.
    type("ab");
    EXPECT_EQ(session.buffer(), "ab");
}

TEST_F(InputSessionTest, DeclinedDoubleSpacePassesThroughAndEmptiesTheBuffer) {
    type("5j/  ");  // converts, leaving an undo record
    ASSERT_TRUE(session.can_undo());
    type("hello ");  // clears the undo record (a text input)
    EXPECT_EQ(feed(kSpace), nothing());
    EXPECT_EQ(session.buffer(), "");
    EXPECT_EQ(planner.asked.back(), "hello ");

    // The second space was not recorded: the next space starts over.
    EXPECT_EQ(feed(kSpace), nothing());
    EXPECT_EQ(session.buffer(), " ");
}

TEST_F(InputSessionTest, DeclinedDoubleSpaceKeepsTheUndoRecord) {
    ASSERT_EQ(feed(text("ji3")), nothing());
    ASSERT_EQ(feed(kConvert), edit(true, "我", "ji3", 3));
    EXPECT_EQ(feed(kSpace), nothing());
    EXPECT_EQ(feed(kSpace), nothing());  // " " declined
    EXPECT_TRUE(session.can_undo());
}

TEST_F(InputSessionTest, WithoutAutoConvertSpacesAreJustSpaces) {
    settings.autoConvert = false;
    type("su3cl3   ");
    EXPECT_EQ(session.buffer(), "su3cl3   ");
    EXPECT_TRUE(planner.asked.empty());
}

TEST_F(InputSessionTest, BackspaceRemovesOneWholeCharacterAndForgetsUndo) {
    EXPECT_EQ(feed(kBackspace), nothing());  // empty buffer: nothing to remove
    ASSERT_EQ(feed(text("a中")), nothing());
    ASSERT_EQ(feed(text("😀")), nothing());
    EXPECT_EQ(feed(kBackspace), nothing());
    EXPECT_EQ(session.buffer(), "a中");
    EXPECT_EQ(feed(kBackspace), nothing());
    EXPECT_EQ(session.buffer(), "a");

    feed(kBoundary);
    type("5j/  ");
    ASSERT_TRUE(session.can_undo());
    feed(kBackspace);
    EXPECT_FALSE(session.can_undo());
}

TEST_F(InputSessionTest, EmptyTextOnlyForgetsUndoAndUpdatesTheClock) {
    settings.pauseSeconds = 2.0;
    type("ji3");
    ASSERT_EQ(feed(kConvert), edit(true, "我", "ji3", 3));
    type("ji3", 10.0);
    EXPECT_EQ(feed(text(""), 11.0), nothing());
    EXPECT_EQ(session.buffer(), "ji3");
    EXPECT_FALSE(session.can_undo());
    EXPECT_EQ(feed(kTick, 12.5), nothing());  // 1.5 s after the empty text
    EXPECT_EQ(feed(kTick, 13.0), edit(false, "我", "ji3", 3));
}

TEST_F(InputSessionTest, UndoRestoresTheTypedTextOnce) {
    type("su3cl3  ");
    const InputResult undo = feed(kUndo);
    EXPECT_EQ(undo, edit(true, "su3cl3 ", "速度", 2));
    EXPECT_FALSE(session.can_undo());
    EXPECT_EQ(session.buffer(), "");  // the restored text is not re-entered
    EXPECT_EQ(feed(kUndo), (InputResult{true, std::nullopt}));
}

TEST_F(InputSessionTest, UndoWithoutRecordIsSwallowedAndChangesNothing) {
    type("abc");
    EXPECT_EQ(feed(kUndo), (InputResult{true, std::nullopt}));
    EXPECT_EQ(session.buffer(), "abc");
}

TEST_F(InputSessionTest, UndoRecordSurvivesSpacesTicksBoundariesButNotTyping) {
    settings.pauseSeconds = 1.0;
    type("5j/  ");
    feed(kSpace);
    feed(kTick, 100.0);
    feed(kBoundary);
    EXPECT_TRUE(session.can_undo());
    EXPECT_EQ(feed(kUndo), edit(true, "5j/ ", "中", 1));

    type("5j/  ");
    feed(text("x"));
    EXPECT_FALSE(session.can_undo());
    EXPECT_EQ(feed(kUndo), (InputResult{true, std::nullopt}));
}

TEST_F(InputSessionTest, LaterConversionReplacesTheUndoRecord) {
    type("5j/  ");
    feed(kSpace);  // buffer " "
    feed(kBoundary);
    ASSERT_TRUE(session.can_undo());
    planner.answers[" "] = "。";
    feed(kSpace);  // buffer " ", the record still there
    EXPECT_EQ(feed(kConvert), edit(true, "。", " ", 1));
    EXPECT_EQ(feed(kUndo), edit(true, " ", "。", 1));
}

TEST_F(InputSessionTest, ManualConvertAlwaysSwallows) {
    EXPECT_EQ(feed(kConvert), (InputResult{true, std::nullopt}));  // empty buffer: nothing asked
    EXPECT_TRUE(planner.asked.empty());

    type("hello");
    EXPECT_EQ(feed(kConvert), (InputResult{true, std::nullopt}));
    EXPECT_EQ(session.buffer(), "hello");  // declined: the buffer stays

    feed(kBoundary);
    type("su3cl3");
    EXPECT_EQ(feed(kConvert), edit(true, "速度", "su3cl3", 6));
}

TEST_F(InputSessionTest, BoundaryEmptiesTheBuffer) {
    type("su3cl3 ");
    EXPECT_EQ(feed(kBoundary), nothing());
    EXPECT_EQ(session.buffer(), "");
    EXPECT_EQ(feed(kSpace), nothing());  // no double space across a boundary
    EXPECT_TRUE(planner.asked.empty());
}

TEST_F(InputSessionTest, PauseConvertsFromExactlyPauseSecondsWithoutSwallowing) {
    settings.pauseSeconds = 0.75;
    type("ji3", 10.0);
    EXPECT_EQ(feed(kTick, 10.5), nothing());
    EXPECT_TRUE(planner.asked.empty());
    EXPECT_EQ(feed(kTick, 10.75), edit(false, "我", "ji3", 3));
    EXPECT_TRUE(session.can_undo());
}

TEST_F(InputSessionTest, DeclinedPauseKeepsTheBufferAndAsksAgainOnEveryTick) {
    settings.pauseSeconds = 1.0;
    type("zz3", 0.0);
    EXPECT_EQ(feed(kTick, 1.0), nothing());
    EXPECT_EQ(feed(kTick, 1.25), nothing());
    EXPECT_EQ(session.buffer(), "zz3");
    EXPECT_EQ(planner.asked, (std::vector<std::string>{"zz3", "zz3"}));
}

TEST_F(InputSessionTest, PauseTriggerIsOffAtZeroOrBelowAndOnEmptyBuffers) {
    for (double pause : {0.0, -1.0}) {
        settings.pauseSeconds = pause;
        type("ji3");
        EXPECT_EQ(feed(kTick, 1000.0), nothing());
        feed(kBoundary);
    }
    settings.pauseSeconds = 1.0;
    EXPECT_EQ(feed(kTick, 1000.0), nothing());
    EXPECT_TRUE(planner.asked.empty());
}

TEST_F(InputSessionTest, PauseNeverConvertsAccountNamesButOtherTriggersStillTry) {
    settings.pauseSeconds = 1.0;
    planner.answers["user_name"] = "x";
    for (const char* account : {"user_name", "a.b-c", "abcdefgh12589015"}) {
        feed(text(account));
        EXPECT_EQ(feed(kTick, 5.0), nothing()) << account;
        feed(kBoundary);
    }
    EXPECT_TRUE(planner.asked.empty());

    feed(text("user_name"));
    EXPECT_EQ(feed(kConvert), edit(true, "x", "user_name", 9));
    feed(text("user_name "));
    feed(kSpace);
    EXPECT_EQ(planner.asked.back(), "user_name ");
}

TEST_F(InputSessionTest, InertSessionEmptiesTheBufferAndForgetsUndoWhateverTheInput) {
    ConvertSettings inert = settings;
    inert.acceptsInput = false;
    const Input inputs[] = {text("x"), kSpace, kBackspace, kUndo, kConvert, kBoundary, kTick};
    for (const Input& input : inputs) {
        type("5j/  ");  // converts: an undo record
        feed(kSpace);   // and a buffer holding " "
        ASSERT_TRUE(session.can_undo());
        ASSERT_EQ(session.buffer(), " ");
        EXPECT_EQ(session.handle(input, inert, plan, 100.0), nothing()) << static_cast<int>(input.kind);
        EXPECT_EQ(session.buffer(), "");
        EXPECT_FALSE(session.can_undo());
    }
}

TEST_F(InputSessionTest, UndoWhileInertLosesTheRecord) {
    type("5j/  ");
    ConvertSettings inert = settings;
    inert.acceptsInput = false;
    EXPECT_EQ(session.handle(kUndo, inert, plan, 0.0), nothing());
    EXPECT_EQ(feed(kUndo), (InputResult{true, std::nullopt}));
}

TEST_F(InputSessionTest, BufferKeepsTheLast180CharactersCountedAsScalarValues) {
    std::string typed;
    for (int i = 0; i < 200; ++i) typed += static_cast<char>('a' + i % 26);
    feed(text(typed.substr(0, 150)));
    feed(text(typed.substr(150)));
    const std::string kept = typed.substr(20);
    EXPECT_EQ(session.buffer(), kept);
    planner.answers[kept] = "轉";
    EXPECT_EQ(feed(kConvert), edit(true, "轉", kept, 180));

    // Multi-byte characters count once each: 200 ideographs keep 180 of them.
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += i < 20 ? "一" : "中";
    for (int i = 0; i < 200; ++i) feed(text(i < 20 ? "一" : "中"));
    EXPECT_EQ(session.buffer(), wide.substr(20 * 3));
    planner.answers[wide.substr(20 * 3)] = "x";
    EXPECT_EQ(feed(kConvert), edit(true, "x", wide.substr(20 * 3), 180));
}

TEST(LooksLikeLatinAccount, Cases) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"user_name", true},
        {"a.b-c", true},
        {"me@example.com", true},
        {"abcdefgh12589015", true},    // 16 characters, no tone key
        {"abcdefgh125890152", false},  // 17 characters
        {"  alice \t", true},          // surrounding white space is trimmed
        {"\u3000bob\u00a0", true},     // Unicode White_Space too
        {"", false},
        {"   ", false},
        {"su3", false},  // tone keys 3 4 6 7
        {"ab4", false},
        {"ab6", false},
        {"ab7", false},
        {"a b", false},
        {"ab/", false},
        {"ab;", false},
        {"ab,", false},
        {"Ab", true},
        {"ab\u00e9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(looks_like_latin_account(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tolva::engine
