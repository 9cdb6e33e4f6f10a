/*
 * Runs the C interface through whole calls: strings go in as C strings, and results come back as
 * owned strings, plain integers or a TolvaOutput record. The fixture shares one engine among its
 * tests and gives each test a new session, so nothing typed in one test is still there in the
 * next. Tests send inputs with feed and type, then look at the output record, the buffer and the
 * undo flag. Strings that come back must be released through the interface, which take does for
 * single strings and tolva_output_free for records. The last two tests need neither engine nor
 * session and stand outside the fixture.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ffi/c_strings.h"
#include "ffi/tolva.h"

namespace {

// One engine for the whole file: building it takes a while.
class TolvaFfiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine = tolva_engine_new();
        ASSERT_NE(engine, nullptr);
    }
    static void TearDownTestSuite() {
        tolva_engine_free(engine);
        engine = nullptr;
    }
    // A failed ASSERT here makes gtest skip the test body, so no test runs on a null session.
    // TearDown still runs then and passes that null on, which the free function accepts.
    void SetUp() override {
        session = tolva_session_new();
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override { tolva_session_free(session); }

    // Takes a returned string; "<null>" stands for a null pointer.
    static std::string take(char* text) {
        if (text == nullptr) return "<null>";
        std::string copy(text);
        // The copy has to come first, since the characters are gone once the string is released.
        tolva_string_free(text);
        return copy;
    }
    // Sends one input with both flags on: auto-convert first, then the one whose zero value
    // empties the session. Time stands still at 0 unless a test passes its own. Without an output
    // record the result is dropped, but the session still moves on.
    void feed(std::uint32_t kind, const char* text = nullptr, TolvaOutput* out = nullptr, double now = 0.0,
              double pause = 0.0) {
        tolva_session_handle(session, engine, kind, text, 1, 1, now, pause, out);
    }
    void type(const char* keys) {
        // Goes byte by byte, so the keys must be ASCII. A longer UTF-8 character would arrive in
        // broken pieces, and the session reads those as empty text.
        for (const char* k = keys; *k != '\0'; ++k) {
            const char key[2] = {*k, '\0'};
            feed(*k == ' ' ? TOLVA_INPUT_SPACE : TOLVA_INPUT_TEXT, key);
        }
    }
    std::string buffer() const { return take(tolva_session_buffer(session)); }

    static TolvaEngine* engine;
    TolvaSession* session = nullptr;
};

TolvaEngine* TolvaFfiTest::engine = nullptr;

// Null, an empty string, a stray byte, a sequence cut short and an encoded surrogate must give the
// same answers. In "su3\xc3" the first three bytes are valid, yet they are not kept: one bad
// sequence makes the whole string count as empty.
TEST_F(TolvaFfiTest, EngineFunctionsReadNullAndInvalidUtf8AsEmpty) {
    const char* empties[] = {nullptr, "", "\xff", "su3\xc3", "\xed\xa0\x80"};  // the last one is a surrogate
    for (const char* text : empties) {
        EXPECT_EQ(take(tolva_convert(engine, text)), "");
        EXPECT_EQ(take(tolva_replacement(engine, text)), "<null>");
        EXPECT_EQ(tolva_should_hold(engine, text), 0);
        // Coverage and syllables start at -1, so a call that stored nothing would fail the checks
        // for 0 below.
        double coverage = -1.0;
        double probability = -1.0;
        std::int32_t syllables = -1;
        tolva_analyze(engine, text, &coverage, &syllables, &probability);
        double empty_coverage = -1.0;
        double empty_probability = -1.0;
        std::int32_t empty_syllables = -1;
        tolva_analyze(engine, "", &empty_coverage, &empty_syllables, &empty_probability);
        EXPECT_EQ(coverage, 0.0);
        EXPECT_EQ(syllables, 0);
        // The value for empty text is not fixed as a number here; it has to equal what "" gives.
        EXPECT_EQ(probability, empty_probability);
    }
}

TEST_F(TolvaFfiTest, EngineFunctionsPassTheEngineResultsThrough) {
    const std::string converted = take(tolva_convert(engine, "su3cl3"));
    EXPECT_FALSE(converted.empty());
    // Proof that something was converted: not one of the typed characters s, u, 3, c and l may be
    // left in the result.
    EXPECT_EQ(converted.find_first_of("su3cl"), std::string::npos) << converted;
    EXPECT_EQ(take(tolva_convert(engine, "su3cl3\0ignored")), converted);  // read up to the first NUL

    // The trailing space is accepted but adds nothing to the result, which equals the conversion
    // of the six keys alone.
    EXPECT_EQ(take(tolva_replacement(engine, "su3cl3 ")), converted);
    EXPECT_EQ(take(tolva_replacement(engine, "hello world")), "<null>");  // unchanged: null, not a copy

    EXPECT_EQ(tolva_should_hold(engine, "su3cl3"), 1);
    EXPECT_EQ(tolva_should_hold(engine, "hello"), 0);

    double coverage = 0.0;
    double probability = 0.0;
    std::int32_t syllables = 0;
    tolva_analyze(engine, "su3cl3", &coverage, &syllables, &probability);
    // "su3" and "cl3" are the keys of one Zhuyin syllable each. That makes two syllables with no
    // key left over, hence full coverage.
    EXPECT_EQ(coverage, 1.0);
    EXPECT_EQ(syllables, 2);
    EXPECT_GE(probability, 0.9);
    tolva_analyze(engine, "su3cl3", nullptr, nullptr, nullptr);  // computes, stores nothing
    tolva_analyze(engine, "su3cl3", nullptr, &syllables, nullptr);
    EXPECT_EQ(syllables, 2);
}

TEST_F(TolvaFfiTest, NewSessionIsEmpty) {
    EXPECT_EQ(buffer(), "");
    EXPECT_EQ(tolva_session_can_undo(session), 0);
}

// The first space is kept as text and the second one asks for the conversion. Undo then returns
// the same pair of strings with their places exchanged.
TEST_F(TolvaFfiTest, DoubleSpaceFillsTheOutputRecord) {
    const std::string converted = take(tolva_convert(engine, "su3cl3"));
    type("su3cl3 ");
    EXPECT_EQ(buffer(), "su3cl3 ");
    TolvaOutput out{};
    feed(TOLVA_INPUT_SPACE, nullptr, &out);
    EXPECT_EQ(out.swallow, 1);
    // ASSERT and not EXPECT, because the lines below build std::string from the pointers, which is
    // undefined for null.
    ASSERT_EQ(out.has_replacement, 1);
    // Six keys and the first space make 7. The second space is swallowed, so it is not there to be
    // deleted.
    EXPECT_EQ(out.delete_count, 7);
    EXPECT_EQ(std::string(out.insert), converted);
    EXPECT_EQ(std::string(out.original), "su3cl3 ");
    EXPECT_EQ(tolva_session_can_undo(session), 1);
    tolva_output_free(&out);
    EXPECT_EQ(out.insert, nullptr);
    EXPECT_EQ(out.original, nullptr);
    EXPECT_EQ(out.swallow, 1);  // the other fields stay
    EXPECT_EQ(out.delete_count, 7);
    tolva_output_free(&out);  // a second call finds null pointers
    tolva_output_free(nullptr);

    feed(TOLVA_INPUT_UNDO, nullptr, &out);
    EXPECT_EQ(out.swallow, 1);
    ASSERT_EQ(out.has_replacement, 1);
    EXPECT_EQ(std::string(out.insert), "su3cl3 ");
    EXPECT_EQ(std::string(out.original), converted);
    tolva_output_free(&out);
}

TEST_F(TolvaFfiTest, ResultWithoutReplacementOverwritesEveryField) {
    char junk = 'x';
    // The record starts with pointers to a local variable, which must be overwritten and not
    // freed. It follows that a caller who reuses a record has to release its old strings first, or
    // they leak.
    TolvaOutput out{7, 7, 7, &junk, &junk};
    feed(TOLVA_INPUT_TEXT, "a", &out);
    EXPECT_EQ(out.swallow, 0);
    EXPECT_EQ(out.has_replacement, 0);
    EXPECT_EQ(out.delete_count, 0);
    EXPECT_EQ(out.insert, nullptr);
    EXPECT_EQ(out.original, nullptr);

    feed(TOLVA_INPUT_UNDO, nullptr, &out);  // nothing to undo: swallowed, no edit
    EXPECT_EQ(out.swallow, 1);
    EXPECT_EQ(out.has_replacement, 0);
}

TEST_F(TolvaFfiTest, NullOutputStillChangesTheSession) {
    // The second space converts and empties the buffer, although no record is passed to receive
    // the edit.
    type("su3cl3  ");
    EXPECT_EQ(buffer(), "");
    EXPECT_EQ(tolva_session_can_undo(session), 1);  // committed and recorded
}

TEST_F(TolvaFfiTest, TextInputReadsNullAndInvalidUtf8AsEmpty) {
    type("ab");
    feed(TOLVA_INPUT_TEXT, nullptr);
    // These are the first two bytes of a three-byte character. They are not held back to wait for
    // the third.
    feed(TOLVA_INPUT_TEXT, "\xe4\xb8");
    EXPECT_EQ(buffer(), "ab");
    feed(TOLVA_INPUT_TEXT, "中");
    EXPECT_EQ(buffer(), "ab中");
    feed(TOLVA_INPUT_SPACE, "ignored");  // text is read only for text inputs
    EXPECT_EQ(buffer(), "ab中 ");
}

// A tick converts once the pause has passed since the last text. With text at 10.0 and a pause of
// 0.5, the tick at 10.25 does nothing and the one at 10.5 converts, so the limit itself counts as
// due. These times are exact in binary, so rounding cannot shift the result.
TEST_F(TolvaFfiTest, KindsAboveBoundaryActAsTicks) {
    for (std::uint32_t kind : {6u, 7u, std::numeric_limits<std::uint32_t>::max()}) {
        tolva_session_handle(session, engine, TOLVA_INPUT_TEXT, "su3cl3", 1, 1, 10.0, 0.5, nullptr);
        TolvaOutput out{};
        tolva_session_handle(session, engine, kind, "x", 1, 1, 10.25, 0.5, &out);
        EXPECT_EQ(out.has_replacement, 0) << kind;  // too early
        tolva_session_handle(session, engine, kind, "x", 1, 1, 10.5, 0.5, &out);
        EXPECT_EQ(out.swallow, 0) << kind;
        EXPECT_EQ(out.has_replacement, 1) << kind;
        // No space was typed this time, so just the six keys are deleted. The "x" passed along
        // with the tick adds nothing.
        EXPECT_EQ(out.delete_count, 6) << kind;
        tolva_output_free(&out);
        EXPECT_EQ(buffer(), "");
    }
}

TEST_F(TolvaFfiTest, KindCodesMapToTheirInputs) {
    type("ab");
    feed(TOLVA_INPUT_BACKSPACE);
    EXPECT_EQ(buffer(), "a");
    // A boundary drops the pending "a", so the manual conversion below starts from "su3cl3" alone.
    feed(TOLVA_INPUT_BOUNDARY);
    EXPECT_EQ(buffer(), "");
    type("su3cl3");
    TolvaOutput out{};
    feed(TOLVA_INPUT_MANUAL_CONVERT, nullptr, &out);
    EXPECT_EQ(out.swallow, 1);
    EXPECT_EQ(out.has_replacement, 1);
    tolva_output_free(&out);
}

TEST_F(TolvaFfiTest, InertFlagEmptiesTheSession) {
    // Leaves two kinds of state behind, a conversion that can be undone and a pending "x", so that
    // both can be seen to go.
    type("su3cl3  ");
    type("x");
    TolvaOutput out{};
    tolva_session_handle(session, engine, TOLVA_INPUT_TICK, nullptr, 1, 0, 0.0, 0.0, &out);
    EXPECT_EQ(out.swallow, 0);
    EXPECT_EQ(buffer(), "");
    EXPECT_EQ(tolva_session_can_undo(session), 0);
}

TEST_F(TolvaFfiTest, AutoConvertFlagIsAnyNonZeroValue) {
    type("su3cl3 ");
    TolvaOutput out{};
    // The -5 is the auto-convert flag. Were it tested for 1 or for a positive value, this space
    // would not convert.
    tolva_session_handle(session, engine, TOLVA_INPUT_SPACE, nullptr, -5, 1, 0.0, 0.0, &out);
    EXPECT_EQ(out.has_replacement, 1);
    tolva_output_free(&out);

    type("su3cl3 ");
    tolva_session_handle(session, engine, TOLVA_INPUT_SPACE, nullptr, 0, 1, 0.0, 0.0, &out);
    EXPECT_EQ(out.has_replacement, 0);
    // With the flag at 0 the second space is plain text and joins the first one in the buffer.
    EXPECT_EQ(buffer(), "su3cl3  ");
}

// Null is accepted by the four release functions, so cleanup code can call them without checking
// first.
TEST(TolvaFfiFree, NullIsIgnored) {
    tolva_engine_free(nullptr);
    tolva_session_free(nullptr);
    tolva_string_free(nullptr);
    tolva_output_free(nullptr);
}

// A C string ends at its first NUL, so "a\0b" cannot be handed over whole. new_text gives an empty
// string for it instead of the shortened "a".
TEST(TolvaFfiStrings, ResultWithEmbeddedNulComesBackEmpty) {
    using tolva::ffi::new_text;
    // The length is spelled out because the constructor would otherwise stop at the NUL and give
    // just "a".
    const std::string with_nul("a\0b", 3);
    char* text = new_text(with_nul);
    EXPECT_EQ(std::string(text), "");
    tolva::ffi::release_text(text);
    text = new_text("速度");
    EXPECT_EQ(std::string(text), "速度");
    tolva::ffi::release_text(text);
}

}  // namespace
