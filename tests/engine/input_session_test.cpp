#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/grapheme_clusters.h"
#include "engine/input_session.h"
#include "engine/unicode.h"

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
    InputSessionTest() { planner.answers = {{"su3cl3 ", "速度"}, {"su3cl3", "速度"}, {"5j/ ", "中"}, {"ji3", "我"}}; }

    InputResult feed(const Input& input, double now = 0.0) { return session.handle(input, settings, plan, now); }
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

TEST_F(InputSessionTest, UndoRecordSurvivesSpacesAndTicksButNotTypingOrABoundary) {
    settings.pauseSeconds = 1.0;
    type("5j/  ");
    feed(kTick, 100.0);
    EXPECT_TRUE(session.can_undo());
    EXPECT_EQ(feed(kUndo), edit(true, "5j/ ", "中", 1));

    type("5j/  ");
    feed(text("x"));
    EXPECT_FALSE(session.can_undo());
    EXPECT_EQ(feed(kUndo), (InputResult{true, std::nullopt}));

    // After a boundary the caret may be anywhere: the undo would delete there.
    type("5j/  ");
    EXPECT_EQ(feed(kBoundary), nothing());
    EXPECT_FALSE(session.can_undo());
    EXPECT_EQ(feed(kUndo), (InputResult{true, std::nullopt}));
}

// The spaces that reached the application after a conversion stand between
// it and the caret: the undo deletes them with the conversion and types them
// again behind the restored keys.
TEST_F(InputSessionTest, UndoAccountsForTheSpacesTypedAfterTheConversion) {
    struct Case {
        const char* name;
        std::string after;  // fed after the conversion ("5j/ " + the swallowed space)
        InputResult undo;
    };
    const Case cases[] = {
        {"none", "", edit(true, "5j/ ", "中", 1)},
        {"one", " ", edit(true, "5j/  ", "中 ", 2)},
        // The second of two is a declined double space: it passes too.
        {"two", "  ", edit(true, "5j/   ", "中  ", 3)},
        {"three", "   ", edit(true, "5j/    ", "中   ", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feed(kBoundary);
        ASSERT_EQ(type("5j/  "), edit(true, "中", "5j/ ", 4));
        type(c.after);
        EXPECT_EQ(feed(kUndo), c.undo);
    }

    // Without the double-space trigger every space is appended, and counted.
    settings.autoConvert = false;
    feed(kBoundary);
    feed(text("ji3"));
    ASSERT_EQ(feed(kConvert), edit(true, "我", "ji3", 3));
    type("  ");
    EXPECT_EQ(feed(kUndo), edit(true, "ji3  ", "我  ", 3));
}

TEST_F(InputSessionTest, LaterConversionReplacesTheUndoRecordAndItsSpaces) {
    type("5j/  ");
    feed(kSpace);  // buffer " ", one space behind the conversion
    ASSERT_TRUE(session.can_undo());
    planner.answers[" "] = "。";
    EXPECT_EQ(feed(kConvert), edit(true, "。", " ", 1));
    EXPECT_EQ(feed(kUndo), edit(true, " ", "。", 1));
}

// Applications delete one user-perceived character per Delete press; a
// buffer where that is not one scalar value is left alone.
TEST_F(InputSessionTest, OnlyBuffersOfOneScalarPerCharacterAreReplaced) {
    struct Case {
        const char* name;
        std::string buffer;
        bool replaced;
    };
    const Case cases[] = {
        {"plain keys", "su3cl3", true},
        {"emoji of one scalar", "😀su3cl3", true},
        {"ideographs", "中文su3", true},
        {"emoji with a skin tone", "Hi Bob👍🏽su3cl3", false},
        {"family joined by ZWJ", "👨‍👩su3", false},
        {"flag of two regional indicators", "🇹🇼su3", false},
        {"letter with a combining accent", "ésu3", false},
        {"starts with a combining mark", "́su3", false},
        {"starts with a skin tone", "🏽su3", false},
        {"starts with a regional indicator", "🇼su3", false},
        {"starts with a Hangul vowel", "ᅡsu3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feed(kBoundary);
        planner.answers[c.buffer] = "你好";
        planner.asked.clear();
        feed(text(c.buffer));
        const InputResult result = feed(kConvert);
        EXPECT_EQ(result.replacement.has_value(), c.replaced);
        EXPECT_EQ(planner.asked.size(), c.replaced ? 1u : 0u);
        // Refused like an engine refusal: the buffer stays.
        if (!c.replaced) {
            EXPECT_EQ(session.buffer(), c.buffer);
        }
    }

    // A result that the undo could not delete press by press is refused too.
    feed(kBoundary);
    planner.answers["ji3"] = "é";
    feed(text("ji3"));
    EXPECT_EQ(feed(kConvert), (InputResult{true, std::nullopt}));
    EXPECT_EQ(session.buffer(), "ji3");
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

TEST_F(InputSessionTest, BoundaryEmptiesTheBufferAndEndsTheUndoRecord) {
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
    const std::string keptWide = wide.substr(std::string("一").size() * 20);
    EXPECT_EQ(session.buffer(), keptWide);
    planner.answers[keptWide] = "x";
    EXPECT_EQ(feed(kConvert), edit(true, "x", keptWide, 180));
}

// Random input sequences against a model of the application's field since
// the session started: every edit must delete exactly a tail of what is
// there, press by press, and an undo exactly what its conversion typed plus
// the spaces typed after it.
TEST(InputSessionInvariants, EditsDeleteOnlyATailTheSessionSawTyped) {
    // Mostly typing; now and then a character of several scalars or a mark.
    const std::vector<std::string> keys = {
        "j", "a", "3", "中", "\U0001F600", "j", "a", "3", "j", "\U0001F44D\U0001F3FD", "j", "\u0301"};
    using Kind = Input::Kind;
    const std::vector<Kind> kinds = {Kind::text,     Kind::text, Kind::text,          Kind::text,
                                     Kind::text,     Kind::text, Kind::space,         Kind::space,
                                     Kind::space,    Kind::undo, Kind::undo,          Kind::backspace,
                                     Kind::boundary, Kind::tick, Kind::manualConvert, Kind::manualConvert};
    const ReplacementPlanner plan = [](std::string_view buffer) -> std::optional<std::string> {
        if (buffer.find('x') != std::string_view::npos) return "e\u0301";  // refused by the session
        if (buffer.find('j') == std::string_view::npos) return std::nullopt;
        return buffer.size() % 2 == 0 ? "中文" : "我";
    };
    std::mt19937 random(20261216);
    InputSession session;
    std::u32string field;                   // the text since the first input, as the application holds it
    std::optional<Replacement> conversion;  // the last conversion applied
    std::u32string typedSinceConversion;    // what reached the field after it
    double now = 0.0;
    int conversions = 0;
    int undos = 0;
    int undosAcrossSpaces = 0;
    for (int step = 0; step < 50000; ++step) {
        now += 0.25;
        ConvertSettings settings{random() % 4 != 0, random() % 3 == 0 ? 0.5 : 0.0, random() % 32 != 0};
        Input input;
        input.kind = kinds[random() % kinds.size()];
        if (input.kind == Kind::text) input.text = random() % 16 == 0 ? "x" : keys[random() % keys.size()];
        const InputResult result = session.handle(input, settings, plan, now);

        // What reached the field from the key itself.
        if (!result.swallow) {
            if (input.kind == Input::Kind::text) field += unicode::decode(input.text);
            if (input.kind == Input::Kind::space) field += U' ';
            if (input.kind == Input::Kind::backspace && !field.empty()) field.pop_back();
        }
        if (input.kind == Input::Kind::boundary) field.clear();  // the caret may be anywhere now
        if (result.replacement) {
            const Replacement& edit = *result.replacement;
            const std::u32string original = unicode::decode(edit.original);
            ASSERT_EQ(edit.deleteCount, original.size()) << "step " << step;
            ASSERT_TRUE(unicode::is_one_scalar_per_character(edit.original)) << "step " << step;
            ASSERT_TRUE(field.ends_with(original)) << "step " << step << " deletes text it did not see typed";
            if (input.kind == Input::Kind::undo) {
                ASSERT_TRUE(conversion);
                const std::u32string spaces(typedSinceConversion.size(), U' ');
                ASSERT_EQ(typedSinceConversion, spaces) << "step " << step << ": undo across typed text";
                ASSERT_EQ(original, unicode::decode(conversion->insert) + spaces) << "step " << step;
                ASSERT_EQ(edit.insert, conversion->original + std::string(spaces.size(), ' '));
                if (!spaces.empty()) ++undosAcrossSpaces;
            }
            field.resize(field.size() - original.size());
            field += unicode::decode(edit.insert);
            if (input.kind == Input::Kind::undo) {
                ++undos;
                conversion.reset();
            } else {
                ++conversions;
                conversion = edit;
                typedSinceConversion.clear();
            }
        } else if (!result.swallow && (input.kind == Input::Kind::text || input.kind == Input::Kind::space)) {
            typedSinceConversion += input.kind == Input::Kind::space ? U" " : unicode::decode(input.text);
        }
        if (!session.can_undo()) conversion.reset();
    }
    // The sequence reached both kinds of edit often enough to mean something.
    EXPECT_GT(conversions, 500);
    EXPECT_GT(undos, 100);
    EXPECT_GT(undosAcrossSpaces, 10);
    std::cout << conversions << " conversions, " << undos << " undos (" << undosAcrossSpaces
              << " across spaces) checked\n";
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
