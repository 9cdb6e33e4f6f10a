/*
 * Pins the detector's arithmetic and file format to values worked out by hand. A JSON text goes
 * through Detector::parse, which gives a Detector or an error message; its models z and e each
 * score a text, and the difference of the scores plus the bias goes through the logistic function.
 * The expected scores follow one rule: a character, and last the end marker, takes the count ratio
 * of the longest known context, pays ln(backoff) for each longer context given up, and otherwise
 * falls to a smoothed single count.
 */
#include <cmath>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "engine/detector.h"
#include "engine/engine.h"
#include "engine_fixture.h"

namespace tolva::engine {
namespace {

// The ASSERT macros need a function returning void, so this uses ADD_FAILURE. That is not fatal:
// after a bad parse the calling test runs on with a default Detector and may report further
// mismatches.
Detector parse_ok(std::string_view json) {
    auto parsed = Detector::parse(json);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        ADD_FAILURE() << "unexpected error: " << *error;
        return Detector{};
    }
    return std::get<Detector>(std::move(parsed));
}

// An accepted text gives the empty string, which FileRejection takes as a wrong acceptance.
std::string parse_error(std::string_view json) {
    auto parsed = Detector::parse(json);
    if (const auto* error = std::get_if<std::string>(&parsed)) return *error;
    return {};
}

// A model file with the given order, back-off, bias and table bodies.
std::string model(std::string_view z, std::string_view ctx_z, int order = 4, double backoff = 0.4, double bias = 0.0) {
    // std::to_string writes six decimals: 0.4 reads back as the same double, but 0.0000001 would
    // become zero. Both totals are 1000, and with 40 of smoothing they give the 1040 in the
    // expected values.
    return "{\"order\":" + std::to_string(order) + ",\"backoff\":" + std::to_string(backoff) +
           ",\"bias\":" + std::to_string(bias) + ",\"z_uni_total\":1000,\"e_uni_total\":1000,\"z\":{" + std::string(z) +
           "},\"e\":{},\"ctx_z\":{" + std::string(ctx_z) + "},\"ctx_e\":{}}";
}

// The framework builds a new fixture object for each TEST_F, so the file is parsed anew and no
// state passes between these tests.
class Su3 : public ::testing::Test {
protected:
    const Detector detector = parse_ok(fixture::read("detector_su3.json"));
};

// The first two characters are known after the full three-symbol context and pay nothing; 3 and
// the end marker each give up one context and pay ln 0.4, about -0.916. The four steps come to
// about -3.76, -1.23, -2.29 and -3.06, together -10.33.
TEST_F(Su3, WorkedExampleWithBackOff) {
    const double ln_backoff = std::log(0.4);
    const double expected = std::log(233.0 / 10000.0)                 // s after <s><s><s>
                            + std::log(68.0 / 233.0)                  // u after <s><s>s
                            + std::log(166.0 / 653.0) + ln_backoff    // 3: <s>su unknown, su known
                            + std::log(191.0 / 1626.0) + ln_backoff;  // </s>: su3 unknown, u3 known
    EXPECT_NEAR(detector.log_probability("su3", detector.z), expected, 1e-12);
    EXPECT_NEAR(detector.log_probability("su3", detector.z), -10.3, 0.05);
}

TEST_F(Su3, ProbabilityIsTheLogisticOfTheLogOdds) {
    const double d =
        detector.log_probability("su3", detector.z) - detector.log_probability("su3", detector.e) + detector.bias;
    EXPECT_NEAR(detector.zhuyin_probability("su3"), 1.0 / (1.0 + std::exp(-d)), 1e-15);
    // Above 0.999 means log-odds above ln(999), about 6.9.
    EXPECT_GT(detector.zhuyin_probability("su3"), 0.999);
}

// The comparison is exact, so case has to be folded before any lookup. Calling log_probability
// directly shows that it folds the text itself and does not leave that to zhuyin_probability.
TEST_F(Su3, UpperCaseScoresAsLowerCase) {
    EXPECT_EQ(detector.log_probability("SU3", detector.z), detector.log_probability("su3", detector.z));
    EXPECT_EQ(detector.log_probability("Su3", detector.e), detector.log_probability("su3", detector.e));
    EXPECT_EQ(detector.zhuyin_probability("SU3"), detector.zhuyin_probability("su3"));
}

// An unseen character scores 0.5 over the smoothed total in each model, and the back-off penalties
// are equal on both sides and cancel. What is left is ln(545680 / 294381), about 0.617, in favour
// of z, which has the smaller total.
TEST_F(Su3, UnseenCharactersMoveTheOddsByTheTotalsRatio) {
    const auto log_odds = [&](std::string_view text) {
        return detector.log_probability(text, detector.z) - detector.log_probability(text, detector.e);
    };
    const double shift = std::log((545640.0 + 40.0) / (294341.0 + 40.0));
    EXPECT_NEAR(shift, 0.617, 0.001);
    // These characters take two or three bytes in UTF-8 but move the odds once, so scoring goes by
    // character and not by byte.
    for (std::string_view unseen : {"中", "é", "ㄅ"}) EXPECT_NEAR(log_odds(unseen) - log_odds(""), shift, 1e-12);
}

TEST_F(Su3, EmptyTextScoresTheEndMarkerAlone) {
    const double ln_backoff = std::log(0.4);
    EXPECT_NEAR(detector.log_probability("", detector.z), std::log(10000.5 / 294381.0) + 3 * ln_backoff, 1e-12);
    EXPECT_GT(detector.zhuyin_probability(""), 0.0);
    EXPECT_LT(detector.zhuyin_probability(""), 1.0);
}

// A context is used only when its total in ctx_z and its count in z are both above zero; otherwise
// it is dropped at the price of ln 0.4.
TEST(Detector, BackOffRules) {
    const double ln_backoff = std::log(0.4);
    // Smoothing adds 0.5 above and 40 below, so a symbol never seen still has a finite logarithm.
    // At order 4 three contexts are given up before the single count.
    const double unigram_a = std::log(1.5 / 1040.0) + 3 * ln_backoff;   // count of "a" is 1
    const double end_marker = std::log(0.5 / 1040.0) + 3 * ln_backoff;  // "</s>" never seen
    // In the raw strings \t reaches the JSON reader as an escape and becomes the tab between
    // context and character. The shorter context row gives up two contexts before it finds 3 / 4,
    // hence two penalties and not three.
    const struct {
        const char* name;
        std::string z;
        std::string ctx_z;
        double expected;  // log probability of "a"
    } cases[] = {
        {"longest context", R"("a":1,"<s><s><s>\ta":5)", R"("<s><s><s>":20)", std::log(5.0 / 20.0) + end_marker},
        {"count without total", R"("a":1,"<s><s><s>\ta":5)", "", unigram_a + end_marker},
        {"total without count", R"("a":1)", R"("<s><s><s>":20)", unigram_a + end_marker},
        {"zero count", R"("a":1,"<s><s><s>\ta":0)", R"("<s><s><s>":20)", unigram_a + end_marker},
        {"negative total", R"("a":1,"<s><s><s>\ta":5)", R"("<s><s><s>":-20)", unigram_a + end_marker},
        {"shorter context", R"("a":1,"<s>\ta":3)", R"("<s>":4)", std::log(3.0 / 4.0) + 2 * ln_backoff + end_marker},
        {"the end marker too", R"("a":1,"<s><s>a\t</s>":2)", R"("<s><s>a":8)", unigram_a + std::log(2.0 / 8.0)},
    };
    for (const auto& c : cases) {
        const Detector detector = parse_ok(model(c.z, c.ctx_z));
        EXPECT_NEAR(detector.log_probability("a", detector.z), c.expected, 1e-12) << c.name;
    }
}

// The tables hold counts after three start markers and after one, so the ratio that is used shows
// where the search began: order n starts with n - 1 symbols.
TEST(Detector, OrderSetsTheContextsTried) {
    const std::string z = R"("a":1,"<s><s><s>\ta":5,"<s>\ta":3)";
    const std::string ctx = R"("<s><s><s>":20,"<s>":4)";
    const double ln_backoff = std::log(0.4);
    // The penalty exponent is order - 1 with no lower limit: order 1 adds nothing, and order -3
    // adds -4 times ln 0.4, about +3.67, to each symbol.
    const auto unigram = [&](double count, int order) {
        return std::log((count + 0.5) / 1040.0) + (order - 1) * ln_backoff;
    };
    // Order 3 begins at two start markers, which are unknown, and pays once before 3 / 4; order 2
    // begins at one and pays nothing. From order 1 down no context is tried, so the single count
    // of 1 is used although longer entries exist.
    const struct {
        int order;
        double expected;
    } cases[] = {
        {4, std::log(5.0 / 20.0) + unigram(0, 4)},
        {3, std::log(3.0 / 4.0) + ln_backoff + unigram(0, 3)},  // <s><s><s> is too long for order 3
        {2, std::log(3.0 / 4.0) + unigram(0, 2)},
        {1, unigram(1, 1) + unigram(0, 1)},
        {0, unigram(1, 0) + unigram(0, 0)},
        {-3, unigram(1, -3) + unigram(0, -3)},
    };
    for (const auto& c : cases) {
        const Detector detector = parse_ok(model(z, ctx, c.order));
        EXPECT_NEAR(detector.log_probability("a", detector.z), c.expected, 1e-12) << "order " << c.order;
    }
}

// 2147483647 still fits a signed 32-bit integer, so it is the limit on the order that refuses it.
// There is no such limit below: OrderSetsTheContextsTried loads 0 and -3.
TEST(Detector, OrderAboveFourIsRejected) {
    EXPECT_NE(parse_error(model("", "", 5)).find("order"), std::string::npos);
    EXPECT_NE(parse_error(model("", "", 2147483647)).find("order"), std::string::npos);
}

// The limit is strict: at -40 the formula still runs and gives about 4.2e-18, while -40.5, which
// would give about 2.6e-18, must be exactly 0. On the high side the clamp leaves no trace, since 1
// / (1 + e^-40) already rounds to 1 in a double.
TEST(Detector, ProbabilityClampsOnlyBeyondForty) {
    const struct {
        double bias;
        double expected;
    } cases[] = {
        {0.0, 0.5},
        {3.0, 1.0 / (1.0 + std::exp(-3.0))},
        {-40.0, 1.0 / (1.0 + std::exp(40.0))},  // through the formula: not zero
        {-40.5, 0.0},
        {40.5, 1.0},
        {-1000.0, 0.0},
    };
    for (const auto& c : cases) {
        // Both models empty with equal totals: the log-odds are the bias alone.
        const Detector detector = parse_ok(fixture::flat_detector_with_bias(c.bias));
        EXPECT_EQ(detector.zhuyin_probability("su3"), c.expected) << "bias " << c.bias;
    }
    EXPECT_GT(parse_ok(fixture::flat_detector_with_bias(-40.0)).zhuyin_probability(""), 0.0);
}

// Unknown keys may hold any value and may repeat. The back-off and the bias take any JSON number
// form, while the order, totals and counts must be written as integers, as FileRejection shows.
TEST(Detector, FileAcceptance) {
    const std::string tables = R"("z_uni_total":1,"e_uni_total":2,"z":{"a":1},"e":{},"ctx_z":{},"ctx_e":{})";
    // The checks after the loop pick rows 6 and 7 by position, so a row inserted before them would
    // shift what they test.
    const struct {
        const char* name;
        std::string json;
    } cases[] = {
        {"plain", R"({"order":4,"backoff":0.4,"bias":3.0,)" + tables + "}"},
        {"integers for numbers", R"({"order":4,"backoff":1,"bias":-3,)" + tables + "}"},
        {"exponents for numbers", R"({"order":4,"backoff":4e-1,"bias":3E0,)" + tables + "}"},
        {"unknown keys of any kind", R"({"k":6000,"x":{"order":[1,{"z":null}]},"order":4,"y":"s","backoff":0.4,)"
                                     R"("bias":3,"w":[[]],"v":true,)" +
                                         tables + "}"},
        {"unknown key twice", R"({"k":1,"k":2,"order":4,"backoff":0.4,"bias":3,)" + tables + "}"},
        {"ASCII whitespace around", " \t\r\n{\"order\":4,\"backoff\":0.4,\"bias\":3," + tables + "} \t\r\n"},
        {"negative counts", R"({"order":4,"backoff":0.4,"bias":3,"z_uni_total":-1,"e_uni_total":2,)"
                            R"("z":{"a":-7},"e":{},"ctx_z":{},"ctx_e":{}})"},
        {"escaped keys", R"({"order":4,"backoff":0.4,"bias":3,"z_uni_total":1,"e_uni_total":2,)"
                         R"("z":{"\u003cs\u003e\ta":3},"e":{},"ctx_z":{},"ctx_e":{}})"},
    };
    for (const auto& c : cases) {
        auto parsed = Detector::parse(c.json);
        EXPECT_TRUE(std::holds_alternative<Detector>(parsed))
            << c.name << ": " << (std::holds_alternative<std::string>(parsed) ? std::get<std::string>(parsed) : "");
    }
    // The escapes decode to a start marker, a tab and a, so the stored key equals one written
    // plainly.
    const Detector escaped = parse_ok(cases[7].json);
    EXPECT_EQ(escaped.z.grams.value_of("<s>\ta"), 3);
    const Detector negative = parse_ok(cases[6].json);
    EXPECT_EQ(negative.z.grams.value_of("a"), -7);
    EXPECT_EQ(negative.z.uni_total, -1);
}

TEST(Detector, DeepNestingNeitherRecursesNorIsKept) {
    // The reader streams: 200,000 levels under an unknown key are skipped in
    // constant stack, and nesting where a table belongs fails at its first level.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string rest = R"("order":4,"backoff":0.4,"bias":3,"z_uni_total":1,"e_uni_total":2,)";
    const std::string maps = R"("z":{},"e":{},"ctx_z":{},"ctx_e":{})";
    EXPECT_TRUE(std::holds_alternative<Detector>(Detector::parse("{\"k\":" + deep + "," + rest + maps + "}")));
    // The nesting is balanced, valid JSON, so it can fail only for standing where a count belongs,
    // and the message must name the key in quotes.
    const auto in_table = Detector::parse("{" + rest + R"("z":{"a":)" + deep + R"(},"e":{},"ctx_z":{},"ctx_e":{}})");
    ASSERT_TRUE(std::holds_alternative<std::string>(in_table));
    EXPECT_NE(std::get<std::string>(in_table).find("\"a\""), std::string::npos) << std::get<std::string>(in_table);
}

// The limits are tight: 9223372036854775808 is one above the largest signed 64-bit value, and
// 4294967296 is 2^32. A count of 2.0 is refused although its value is whole. After the closing
// brace a no-break space or vertical tab is an error, unlike the ASCII whitespace in
// FileAcceptance.
TEST(Detector, FileRejection) {
    const std::string numbers = R"("order":4,"backoff":0.4,"bias":3,"z_uni_total":1,"e_uni_total":2,)";
    const std::string maps = R"("z":{},"e":{},"ctx_z":{},"ctx_e":{})";
    const struct {
        const char* name;
        std::string json;
        const char* mentions;  // a part of the message, or "" for the JSON reader's own wording
    } cases[] = {
        {"empty text", "", ""},
        {"not JSON", "order: 4", ""},
        {"truncated", "{" + numbers, ""},
        {"top level array", "[" + numbers + maps + "]", ""},
        {"top level number", "4", "object"},
        {"missing key", R"({"order":4,"backoff":0.4,"bias":3,"z_uni_total":1,)" + maps + "}", "e_uni_total"},
        {"repeated key", "{" + numbers + R"("order":4,)" + maps + "}", "order"},
        {"repeated map key", "{" + numbers + maps + R"(,"z":{})" + "}", "z"},
        {"fraction in a map", "{" + numbers + R"("z":{"a":1.5},"e":{},"ctx_z":{},"ctx_e":{}})", "a"},
        {"exponent in a map", "{" + numbers + R"("z":{},"e":{"a":1e3},"ctx_z":{},"ctx_e":{}})", "a"},
        {"integral fraction in a map", "{" + numbers + R"("z":{},"e":{},"ctx_z":{"a":2.0},"ctx_e":{}})", "a"},
        {"string in a map", "{" + numbers + R"("z":{},"e":{},"ctx_z":{},"ctx_e":{"a":"1"}})", "a"},
        {"object in a map", "{" + numbers + R"("z":{"a":{}},"e":{},"ctx_z":{},"ctx_e":{}})", "a"},
        {"map is an array", "{" + numbers + R"("z":[],"e":{},"ctx_z":{},"ctx_e":{}})", "z"},
        {"map is a number", "{" + numbers + R"("z":1,"e":{},"ctx_z":{},"ctx_e":{}})", "z"},
        {"count above 64 bits", "{" + numbers + R"("z":{"a":9223372036854775808},"e":{},"ctx_z":{},"ctx_e":{}})", "a"},
        {"fractional order", R"({"order":4.0,"backoff":0.4,"bias":3,"z_uni_total":1,"e_uni_total":2,)" + maps + "}",
         "order"},
        {"order above 32 bits",
         R"({"order":4294967296,"backoff":0.4,"bias":3,"z_uni_total":1,"e_uni_total":2,)" + maps + "}", "order"},
        {"string backoff", R"({"order":4,"backoff":"0.4","bias":3,"z_uni_total":1,"e_uni_total":2,)" + maps + "}",
         "backoff"},
        {"null bias", R"({"order":4,"backoff":0.4,"bias":null,"z_uni_total":1,"e_uni_total":2,)" + maps + "}", "bias"},
        {"fractional total", R"({"order":4,"backoff":0.4,"bias":3,"z_uni_total":1.5,"e_uni_total":2,)" + maps + "}",
         "z_uni_total"},
        {"trailing text", "{" + numbers + maps + "}x", ""},
        {"second object", "{" + numbers + maps + "}{}", ""},
        {"trailing no-break space", "{" + numbers + maps + "}\xC2\xA0", ""},
        {"trailing vertical tab", "{" + numbers + maps + "}\v", ""},
        {"comment", "{" + numbers + maps + "}//", ""},
        {"invalid UTF-8 in a key", "{" + numbers + R"("z":{"\xFF":1},"e":{},"ctx_z":{},"ctx_e":{}})", ""},
    };
    for (const auto& c : cases) {
        const std::string error = parse_error(c.json);
        EXPECT_FALSE(error.empty()) << c.name;
        // An empty string is found at position 0 of any message, so rows with empty mentions check
        // only that an error came back.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": " << error;
    }
}

// Repeats differ by level: a second order or z at the top is an error, but inside a table the
// later count replaces the earlier one, giving 9 and not 1 or 10.
TEST(Detector, RepeatedKeysInsideATableKeepTheLastCount) {
    const Detector detector = parse_ok(model(R"("a":1,"a":9)", ""));
    EXPECT_EQ(detector.z.grams.value_of("a"), 9);
}

// The lexicon row is valid, so the detector text is what fails. from_sources has to pass the
// reader's message on unchanged, without a prefix of its own.
TEST(Detector, ConstructionReportsTheReadersMessage) {
    const std::string lexicon = fixture::lexicon("中\t5j/\t1\t0\n");
    const EngineOrError result = Engine::from_sources(lexicon, R"({"order":4})");
    ASSERT_NE(error_of(result), nullptr);
    EXPECT_EQ(*error_of(result), parse_error(R"({"order":4})"));
    EXPECT_NE(error_of(result)->find("backoff"), std::string::npos);
}

}  // namespace
}  // namespace tolva::engine
