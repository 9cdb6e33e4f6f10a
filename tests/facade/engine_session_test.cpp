/*
 * Runs the facade's engine and input session together on keys such as su3cl3, against one engine
 * loaded for the whole suite. Tests that need a session make their own and pass inputs through
 * `feed`, which hands the current settings, a time and the shared engine to `handle` on every
 * call. Expected conversions come from `convert` on the same engine, so most tests don't depend on
 * the lexicon's exact words.
 */
#include <memory>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "facade/engine.h"
#include "facade/input_session.h"
#include "facade/values.h"

namespace tolva {
namespace {

class FacadeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto loaded = Engine::load();
        // The streamed message is evaluated only when the assertion fails, so `std::get` for the
        // error doesn't throw after a successful load.
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<Engine>>(loaded))
            << std::get<Engine::Error>(loaded).description();
        engine = std::get<std::shared_ptr<Engine>>(std::move(loaded));
    }
    static void TearDownTestSuite() { engine.reset(); }

    InputResult feed(InputSession& session, const Input& input, double now = 0.0) {
        return session.handle(input, now, settings, *engine);
    }
    // Sends one input per byte, so `keys` has to be ASCII: a multi-byte character would arrive in
    // pieces.
    void type(InputSession& session, std::string_view keys) {
        for (char c : keys) feed(session, c == ' ' ? Input::space() : Input::text(std::string(1, c)));
    }

    static std::shared_ptr<Engine> engine;
    // gtest builds a new fixture for each test, so a test may change these without affecting the
    // next.
    ConvertSettings settings{true, 0.0, true};
};

std::shared_ptr<Engine> FacadeTest::engine;

TEST_F(FacadeTest, EngineCallsDecodeAndReleaseResults) {
    const std::string converted = engine->convert("su3cl3");
    EXPECT_FALSE(converted.empty());
    EXPECT_EQ(engine->convert(""), "");
    EXPECT_EQ(engine->replacement("su3cl3 "), converted);
    EXPECT_EQ(engine->replacement("hello world"), std::nullopt);
    EXPECT_TRUE(engine->shouldHold("su3cl3"));
    EXPECT_FALSE(engine->shouldHold(""));

    const Analysis analysis = engine->analyze("su3cl3");
    EXPECT_EQ(analysis.coverage, 1.0);
    EXPECT_EQ(analysis.syllables, 2);
    EXPECT_GE(analysis.probability, 0.9);
    EXPECT_TRUE(analysis.runs.empty());
}

TEST_F(FacadeTest, StringsWithEmbeddedNulAreReadUpToIt) {
    // The length 12 counts 6 keys, the NUL and the 5 letters of hello. Without it the string would
    // end at the NUL and the test would compare equal inputs.
    EXPECT_EQ(engine->convert(std::string("su3cl3\0hello", 12)), engine->convert("su3cl3"));
}

TEST_F(FacadeTest, NewSessionIsEmpty) {
    InputSession session;
    EXPECT_EQ(session.buffer(), "");
    EXPECT_FALSE(session.canUndo());
}

TEST_F(FacadeTest, DoubleSpaceConversionAndUndo) {
    InputSession session;
    const std::string converted = engine->convert("su3cl3");
    type(session, "su3cl3 ");
    EXPECT_EQ(session.buffer(), "su3cl3 ");
    // The 7 covers six keys and the first space. The second space is swallowed, so it is not part
    // of the text to delete.
    EXPECT_EQ(feed(session, Input::space()), (InputResult{true, Replacement{7, converted, "su3cl3 "}}));
    EXPECT_TRUE(session.canUndo());

    // The undo deletes the Chinese characters, counted as scalar values.
    const auto undo = feed(session, Input::undo());
    ASSERT_TRUE(undo.replacement);
    EXPECT_EQ(*undo.replacement, (Replacement{2, "su3cl3 ", converted}));
    EXPECT_EQ(feed(session, Input::undo()), (InputResult{true, std::nullopt}));
}

TEST_F(FacadeTest, CopiesShareOneSession) {
    InputSession first;
    InputSession second = first;
    feed(first, Input::text("su3"));
    EXPECT_EQ(second.buffer(), "su3");
    feed(second, Input::text("cl3"));
    EXPECT_EQ(first.buffer(), "su3cl3");

    InputSession third;
    // Assignment makes `third` give up its own state and join the shared one, so the boundary sent
    // through it empties the buffer `first` sees.
    third = second;
    feed(third, Input::boundary());
    EXPECT_EQ(first.buffer(), "");

    InputSession separate;
    feed(separate, Input::text("x"));
    EXPECT_EQ(first.buffer(), "");
}

TEST_F(FacadeTest, SessionOutlivesTheCopyThatCreatedIt) {
    auto kept = std::make_unique<InputSession>();
    InputSession copy = *kept;
    feed(copy, Input::text("ab"));
    kept.reset();
    EXPECT_EQ(copy.buffer(), "ab");
}

TEST_F(FacadeTest, SettingsReachTheSession) {
    InputSession session;
    settings.autoConvert = false;
    type(session, "su3cl3  ");
    EXPECT_EQ(session.buffer(), "su3cl3  ");

    settings.pauseSeconds = 1.5;
    // The keys were fed at time 0.0, so 1.0 is short of the 1.5 second pause, while a tick at
    // exactly 1.5 converts, even with `autoConvert` off.
    EXPECT_EQ(feed(session, Input::tick(), 1.0), InputResult{});
    const auto paused = feed(session, Input::tick(), 1.5);
    EXPECT_FALSE(paused.swallow);
    EXPECT_TRUE(paused.replacement);

    type(session, "abc");
    settings.acceptsInput = false;
    // Refusing input also discards the abc already buffered, not just the new d.
    EXPECT_EQ(feed(session, Input::text("d")), InputResult{});
    EXPECT_EQ(session.buffer(), "");
    EXPECT_FALSE(session.canUndo());
}

TEST_F(FacadeTest, ManualConvertSwallowsEvenWithoutAnEdit) {
    InputSession session;
    EXPECT_EQ(feed(session, Input::manualConvert()), (InputResult{true, std::nullopt}));
    type(session, "su3cl3");
    const auto converted = feed(session, Input::manualConvert());
    EXPECT_TRUE(converted.swallow);
    ASSERT_TRUE(converted.replacement);
    EXPECT_EQ(converted.replacement->deleteCount, 6);
}

}  // namespace
}  // namespace tolva
