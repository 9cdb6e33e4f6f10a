/*
 * Checks how the lexicon text is read, from single integers through header, pattern and entry
 * records up to building an engine from it. The parser tests call the reading functions directly,
 * where a bad record is skipped or falls back to another value. The construction tests pass the
 * same kind of text to Engine::from_sources, which answers with an engine or an error message, and
 * they fix the wording of that message. The last test checks the search context and the pattern
 * bonus on hand-built weights.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/lexicon.h"
#include "engine_fixture.h"

namespace tolva::engine {
namespace {

// An empty optional marks a refusal, so it cannot be mistaken for a parsed 0. The digits, after at
// most one sign, must fill the whole text. Both ends of the 64-bit range parse, and one step past
// either end is refused, not clamped.
TEST(Lexicon, SignedIntegers) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    const struct {
        std::string_view text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"007", 7},
        {"9223372036854775807", max},
        {"-9223372036854775808", min},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"١٢", std::nullopt},  // only ASCII digits
    };
    for (const auto& c : cases) EXPECT_EQ(parse_int64(c.text), c.value) << '"' << c.text << '"';
}

// Each row states all four header values, so it also shows which fields a record leaves at 1.7,
// 1.05 and 48. Bad values are treated differently by kind: an unparsable PARAM keeps the earlier
// value, while an unparsable TOTAL sets the total to 0, as 5 followed by x does. An empty TOTAL
// field keeps the earlier total.
TEST(Lexicon, HeaderRecords) {
    const struct {
        const char* name;
        std::string header;
        std::int64_t total;
        double beta;
        double pattern;
        std::size_t beam;
    } cases[] = {
        {"defaults", "TOTAL\t7\n", 7, 1.7, 1.05, 48},
        {"params", "TOTAL\t7\nPARAM\tbeta\t0.5\nPARAM\tpattern\t-2e-1\nPARAM\tbeam\t12\n", 7, 0.5, -0.2, 12},
        {"beam with plus", "TOTAL\t7\nPARAM\tbeam\t+20\n", 7, 1.7, 1.05, 20},
        {"negative beam ignored", "TOTAL\t7\nPARAM\tbeam\t-3\n", 7, 1.7, 1.05, 48},
        {"unparsable beta ignored", "TOTAL\t7\nPARAM\tbeta\tabc\n", 7, 1.7, 1.05, 48},
        {"float forms", "TOTAL\t7\nPARAM\tbeta\t+.5\nPARAM\tpattern\t3.\n", 7, 0.5, 3.0, 48},
        {"no infinity", "TOTAL\t7\nPARAM\tbeta\tinf\nPARAM\tpattern\tnan\n", 7, 1.7, 1.05, 48},
        {"later parsable wins", "TOTAL\t7\nPARAM\tbeta\t2\nPARAM\tbeta\t3\n", 7, 3.0, 1.05, 48},
        {"unparsable keeps earlier", "TOTAL\t7\nPARAM\tbeta\t2\nPARAM\tbeta\tx\n", 7, 2.0, 1.05, 48},
        {"names are case-sensitive", "TOTAL\t7\nPARAM\tBeta\t2\nPARAM\tbeam \t2\n", 7, 1.7, 1.05, 48},
        {"other params ignored", "TOTAL\t7\nPARAM\ttop\t3\nPARAM\tdiscount\t0.03\n", 7, 1.7, 1.05, 48},
        {"PARAM needs a value", "TOTAL\t7\nPARAM\tbeta\n", 7, 1.7, 1.05, 48},
        {"last TOTAL wins", "TOTAL\t7\nTOTAL\t9\n", 9, 1.7, 1.05, 48},
        {"TOTAL with a third field", "TOTAL\t9\tcomment\n", 9, 1.7, 1.05, 48},
        {"empty TOTAL keeps", "TOTAL\t9\nTOTAL\t\n", 9, 1.7, 1.05, 48},
        {"bad TOTAL resets", "TOTAL\t5\nTOTAL\tx\n", 0, 1.7, 1.05, 48},
        {"then a good one", "TOTAL\tx\nTOTAL\t5\n", 5, 1.7, 1.05, 48},
        {"TOTAL alone does nothing", "TOTAL\t9\nTOTAL\n", 9, 1.7, 1.05, 48},
        {"other five-byte keywords", "TOTAL\t9\nTOTAX\t5\t5\nPARAMS\tbeam\t5\n", 9, 1.7, 1.05, 48},
        {"comment", "TOTAL\t9\n#TOTAL\t5\n", 9, 1.7, 1.05, 48},
        {"indented line is no comment but no record either", "TOTAL\t9\n #\tx\n", 9, 1.7, 1.05, 48},
        {"CRLF", "TOTAL\t9\r\nPARAM\tbeam\t3\r\n", 9, 1.7, 1.05, 3},
        {"header keywords after ENTRIES are entries", "TOTAL\t9\nENTRIES\nTOTAL\t5\t1\t0\n", 9, 1.7, 1.05, 48},
    };
    for (const auto& c : cases) {
        const LexiconText lexicon = parse_lexicon(c.header);
        EXPECT_EQ(lexicon.header.total, c.total) << c.name;
        EXPECT_DOUBLE_EQ(lexicon.header.beta, c.beta) << c.name;
        EXPECT_DOUBLE_EQ(lexicon.header.pattern, c.pattern) << c.name;
        EXPECT_EQ(lexicon.header.beam, c.beam) << c.name;
    }
}

// A pattern record needs a fourth field that parses as an integer, and it counts only before
// ENTRIES. After that line PAT is read as the word of an ordinary entry.
TEST(Lexicon, PatternRecords) {
    const LexiconText lexicon = parse_lexicon(
        "PAT\t一\t樣\t304\n"
        "PAT\t網\t路\t1\n"
        "PAT\t網\t路\t312\n"       // a later line replaces the weight
        "PAT\t甲\t乙\n"            // three fields: ignored
        "PAT\t丙\t丁\t\n"          // empty weight: ignored
        "PAT\t戊\t己\tx\n"         // bad weight: ignored
        "PAT\t庚\t辛\t-4\tmore\n"  // extra fields and negative weights are fine
        "ENTRIES\n"
        "PAT\t壬\t5\t0\n");  // an entry, not a pattern
    const PatternTable p = PatternTable::of(lexicon.header.patterns);
    EXPECT_EQ(p.find("一", "樣"), 304);
    EXPECT_EQ(p.find("網", "路"), 312);
    EXPECT_EQ(p.find("甲", "乙"), std::nullopt);
    EXPECT_EQ(p.find("丙", "丁"), std::nullopt);
    EXPECT_EQ(p.find("戊", "己"), std::nullopt);
    EXPECT_EQ(p.find("庚", "辛"), -4);
    EXPECT_EQ(p.find("樣", "一"), std::nullopt);
    // The pairs left are 一樣, 網路 and 庚辛; the two good lines for 網路 share one slot.
    EXPECT_EQ(p.size(), 3u);
}

// A row needs at least four fields and a frequency of 1 or more, or it is dropped. The boost is
// read more leniently: empty or unparsable counts as 0 and the row stays. A comment must have # as
// its very first character, so a leading blank makes the # part of the word.
TEST(Lexicon, EntryRecords) {
    const LexiconText lexicon = parse_lexicon(
        "TOTAL\t100\n"
        "中\t5j/\t1\t0\n"  // header section: not an entry
        "ENTRIES\n"
        "中\t5j/\t80888\t0\n"
        "中文\t5j/jp6\t1960\t14\r\n"  // CRLF
        "電腦\t2u04sl3\t4748\t36\textra\n"
        "空\tk\t5\t\n"   // empty boost
        "壞\tk\t5\tx\n"  // bad boost
        "零\tk\t0\t0\n"  // freq below 1
        "負\tk\t-1\t0\n"
        "字\tk\tx\t0\n"
        "短\tk\t5\n"     // three fields
        "\t\t7\t-2\n"    // empty word and keys count
        "#\tk\t5\t0\n"   // comment
        " #\tk\t5\t0\n"  // not a comment
        "ENTRIES\n"      // a second ENTRIES changes nothing
        "PAT\t網\t5\t0\n"
        "末\tk\t+9\t+3");  // no final newline
    // The surviving rows, in the order of the text. 中 appears once, with 80888 and not 1, because
    // its first row stands before ENTRIES.
    const struct {
        const char* word;
        const char* keys;
        std::int64_t freq;
        std::int64_t boost;
    } expected[] = {
        {"中", "5j/", 80888, 0},
        {"中文", "5j/jp6", 1960, 14},
        {"電腦", "2u04sl3", 4748, 36},
        {"空", "k", 5, 0},
        {"壞", "k", 5, 0},
        {"", "", 7, -2},
        {" #", "k", 5, 0},
        {"PAT", "網", 5, 0},
        {"末", "k", 9, 3},
    };
    // Stops the test on a wrong count, because the loop below indexes entries by the expected size
    // and could read past the end.
    ASSERT_EQ(lexicon.entries.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(lexicon.entries[i].word, expected[i].word) << i;
        EXPECT_EQ(lexicon.entries[i].keys, expected[i].keys) << i;
        EXPECT_EQ(lexicon.entries[i].freq, expected[i].freq) << i;
        EXPECT_EQ(lexicon.entries[i].boost, expected[i].boost) << i;
    }
}

// An engine needs a total above 0 and at least one valid entry, and lacking either gives the same
// message. ENTRIES followed by a blank does not open the entry section, so the row below it does
// not count.
TEST(Lexicon, MissingEntriesFailConstruction) {
    const std::string detector = fixture::flat_detector();
    const struct {
        const char* name;
        std::string lexicon;
    } cases[] = {
        {"empty text", ""},
        {"no ENTRIES line", "TOTAL\t100\n中\t5j/\t1\t0\n"},
        {"only invalid entries", "TOTAL\t100\nENTRIES\n中\t5j/\t0\t0\n中\t5j/\t-5\t0\n中\t5j/\tx\t0\n中\t5j/\n"},
        {"no TOTAL", "ENTRIES\n中\t5j/\t1\t0\n"},
        {"TOTAL 0", "TOTAL\t0\nENTRIES\n中\t5j/\t1\t0\n"},
        {"negative TOTAL", "TOTAL\t-5\nENTRIES\n中\t5j/\t1\t0\n"},
        {"last TOTAL unparsable", "TOTAL\t5\nTOTAL\tx\nENTRIES\n中\t5j/\t1\t0\n"},
        {"ENTRIES with a blank", "TOTAL\t5\nENTRIES \n中\t5j/\t1\t0\n"},
    };
    for (const auto& c : cases) {
        const EngineOrError result = Engine::from_sources(c.lexicon, detector);
        const std::string* error = error_of(result);
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_EQ(*error, "lexicon.txt is missing its entries") << c.name;
    }
    // Valid the other way round.
    EXPECT_NE(engine_of(Engine::from_sources("TOTAL\tx\nTOTAL\t5\nENTRIES\n中\t5j/\t1\t0\n", detector)), nullptr);
}

// Both ends of a range are allowed: beam 4096 and 0 pass, 4097 fails. A number too large for 64
// bits is still reported as out of range and does not fall back to the default, unlike text that
// is no number. The message repeats the value as typed, so 1e300 is not reformatted.
TEST(Lexicon, AbsurdParametersFailConstruction) {
    // Values a search would try to allocate for, or that swamp every score.
    const std::string detector = fixture::flat_detector();
    const struct {
        const char* param;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"beam\t1000000000000", "lexicon.txt: PARAM beam 1000000000000 is outside 0 to 4096"},
        {"beam\t18446744073709551615", "lexicon.txt: PARAM beam 18446744073709551615 is outside 0 to 4096"},
        {"beam\t99999999999999999999999", "lexicon.txt: PARAM beam 99999999999999999999999 is outside 0 to 4096"},
        {"beam\t4097", "lexicon.txt: PARAM beam 4097 is outside 0 to 4096"},
        {"beta\t1e300", "lexicon.txt: PARAM beta 1e300 is outside -1000 to 1000"},
        {"pattern\t-1000.5", "lexicon.txt: PARAM pattern -1000.5 is outside -1000 to 1000"},
        {"beam\t4096", nullptr},
        {"beam\t0", nullptr},
        {"beta\t-1000", nullptr},
        {"beam\tlots", nullptr},  // unparsable: the default stays
    };
    for (const auto& c : cases) {
        const std::string lexicon = std::string("TOTAL\t5\nPARAM\t") + c.param + "\nENTRIES\n中\t5j/\t1\t0\n";
        const EngineOrError result = Engine::from_sources(lexicon, detector);
        if (c.error == nullptr) {
            EXPECT_NE(engine_of(result), nullptr) << c.param;
        } else {
            ASSERT_NE(error_of(result), nullptr) << c.param;
            EXPECT_EQ(*error_of(result), c.error);
        }
    }
}

TEST(Lexicon, AWordThatIsNotUtf8FailsConstruction) {
    // Words are typed out as they stand. Construction reads the entry lines in two halves on two
    // threads: a bad row is caught in either.
    const std::string detector = fixture::flat_detector();
    std::string good_rows;
    // Forty good rows before or after the bad one place it in the second or the first half. They
    // repeat one word and key run, which the last check shows to be accepted.
    for (int i = 0; i < 40; ++i) good_rows += "中\t5j/\t" + std::to_string(i + 1) + "\t0\n";
    const std::string header = "TOTAL\t100\nENTRIES\n";
    // The message names the row by its keys, unless those are not UTF-8 themselves. The bad words
    // are a byte that cannot occur in UTF-8, a three-byte character cut after two bytes, and an
    // overlong encoding.
    const struct {
        const char* name;
        std::string lexicon;
        const char* error;
    } cases[] = {
        {"first row", header + "\xff\tab\t5\t0\n" + good_rows,
         "lexicon.txt: the word of the entry for keys \"ab\" is not valid UTF-8"},
        {"last row", header + good_rows + "a\xe4\xb8\tcd\t5\t0\n",
         "lexicon.txt: the word of the entry for keys \"cd\" is not valid UTF-8"},
        {"keys not UTF-8 either", header + good_rows + "\xc0\xaf\t\xff\t5\t0\n",
         "lexicon.txt: the word of the entry for keys (not UTF-8) is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        const EngineOrError result = Engine::from_sources(c.lexicon, detector);
        ASSERT_NE(error_of(result), nullptr) << c.name;
        EXPECT_EQ(*error_of(result), c.error) << c.name;
    }
    EXPECT_NE(engine_of(Engine::from_sources(header + good_rows, detector)), nullptr);
}

// Both sources are bad here, so the message reveals which one is checked first.
TEST(Lexicon, LexiconIsCheckedBeforeTheDetector) {
    const EngineOrError result = Engine::from_sources("TOTAL\t0\nENTRIES\n中\t5j/\t1\t0\n", "not json");
    ASSERT_NE(error_of(result), nullptr);
    EXPECT_EQ(*error_of(result), "lexicon.txt is missing its entries");
}

// Last3 holds the last three characters, with empty strings in front while there are fewer.
// Extending 一 by 一模一樣 keeps only 模, 一 and 樣. The bonus looks for a character repeated with one
// between, as in 一模一, followed by a character that forms a weighted pair with the repeated one.
TEST(Lexicon, SearchContextAndPatternBonus) {
    const Last3 empty;
    const Last3 one = Last3::extended(empty, "一");
    EXPECT_EQ(one, (Last3{"", "", "一"}));
    EXPECT_EQ(Last3::extended(one, "模一"), (Last3{"一", "模", "一"}));
    EXPECT_EQ(Last3::extended(one, "一模一樣"), (Last3{"模", "一", "樣"}));
    EXPECT_EQ(Last3::extended(one, ""), one);

    PatternWeights weights;
    weights.set("一", "樣", 304);
    weights.set("網", "路", 312);
    weights.set("甲", "乙", 0);
    weights.set("丙", "丁", -3);
    const PatternTable patterns = PatternTable::of(weights);
    const Last3 yi_mo_yi{"一", "模", "一"};
    // A matching pair of weight w adds the factor times the natural log of w + 1: for 304 and 1.05
    // that is 1.05 × 5.720, about 6.006.
    EXPECT_NEAR(pattern_log_bonus(yi_mo_yi, "樣", patterns, 1.05), 1.05 * std::log(305.0), 1e-12);
    EXPECT_NEAR(pattern_log_bonus(yi_mo_yi, "樣", patterns, 1.05), 6.006, 0.001);
    // Inside a word, and twice in one word.
    EXPECT_NEAR(pattern_log_bonus(empty, "一模一樣", patterns, 1.0), std::log(305.0), 1e-12);
    // A repeat may straddle the context and the word. 網 and 際 from the context and the first new 網
    // form one, so 路 earns log(313); then 網路網 inside the word earns it again for the second 路.
    EXPECT_NEAR(pattern_log_bonus(Last3{"", "網", "際"}, "網路網路", patterns, 1.0), 2 * std::log(313.0), 1e-12);
    // Shapes that do not match: no repeat, empty slots, weights of 0 or less, unknown pairs.
    EXPECT_EQ(pattern_log_bonus(Last3{"一", "模", "二"}, "樣", patterns, 1.05), 0.0);
    // The first and third slots are equal here, but both are empty, which must not count as a
    // repeat.
    EXPECT_EQ(pattern_log_bonus(Last3{"", "模", ""}, "樣", patterns, 1.05), 0.0);
    EXPECT_EQ(pattern_log_bonus(Last3{"甲", "x", "甲"}, "乙", patterns, 1.05), 0.0);
    // The log of -3 + 1 is not a number, so a negative weight has to be skipped before the log is
    // taken.
    EXPECT_EQ(pattern_log_bonus(Last3{"丙", "x", "丙"}, "丁", patterns, 1.05), 0.0);
    EXPECT_EQ(pattern_log_bonus(Last3{"一", "模", "一"}, "二", patterns, 1.05), 0.0);
    // The weight scales the bonus, a negative weight included.
    EXPECT_NEAR(pattern_log_bonus(yi_mo_yi, "樣", patterns, -1.0), -std::log(305.0), 1e-12);
}

}  // namespace
}  // namespace tolva::engine
