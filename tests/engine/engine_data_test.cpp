/*
 * Tests the byte form of an engine: a valid copy must read back equal, a malformed one must be
 * refused with a fitting reason, and randomly damaged ones must be survived. Each test takes the
 * bytes of one shared engine, alters its own string copy and passes it to the reader. The checksum
 * can be switched off so that damage reaches the checks behind it.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "engine/data_format.h"
#include "engine/engine.h"
#include "engine/engine_data.h"
#include "engine_comparison.h"
#include "engine_fixture.h"

namespace tolva::engine {
namespace {

// Built on first use and then shared by the tests in this file, which is possible because they
// only get a const reference.
const Engine& fixture_engine() {
    static const Engine engine = Engine::with_english(
        fixture::engine(fixture::read("worked_examples.lexicon"), fixture::read("detector_su3.json")),
        fixture::read("english_words.txt"));
    return engine;
}

std::string bytes_of(const Engine& engine) {
    return {reinterpret_cast<const char*>(engine.data().data()), engine.data().size()};
}

// With checksum false, altered bytes are not turned away for a wrong checksum, so the structural
// checks have to deal with them.
EngineOrError read(std::string_view bytes, bool checksum = true) {
    return engine_from_data_copy(std::as_bytes(std::span(bytes.data(), bytes.size())), DataChecks{checksum});
}

template <typename T>
void put(std::string& bytes, std::size_t at, T value) {
    // memcpy works at unaligned offsets and writes the host's byte order. The caller keeps at +
    // sizeof(T) within the string, since nothing is checked here.
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// Header fields (see data_format.h) and the first section table entry.
constexpr std::size_t version_at = 8;
constexpr std::size_t byte_order_at = 12;
constexpr std::size_t section_count_at = 20;
// The table starts at byte 128 and its entries are 24 bytes apart, with the id at 0, the offset at
// 8 and the size at 16. The second id is therefore at 128 + 24 = 152.
constexpr std::size_t first_offset_at = 128 + 8;
constexpr std::size_t first_size_at = 128 + 16;
constexpr std::size_t second_id_at = 128 + 24;

TEST(EngineData, ReadsBackTheEngineItWasWrittenFrom) {
    const Engine& original = fixture_engine();
    const EngineOrError result = read(bytes_of(original));
    // The streamed message is evaluated only when the assertion fails, so the null error pointer
    // of a good result is not dereferenced.
    ASSERT_EQ(error_of(result), nullptr) << *error_of(result);
    const Engine& copy = *engine_of(result);
    fixture::expect_same_engine(original, copy);
    EXPECT_EQ(copy.digests(), original.digests());
    EXPECT_EQ(copy.digests().english, source_digest(fixture::read("english_words.txt")));
    for (std::string_view keys : {"5j/jp6", "su3cl3", "hello", "5j/ jp6", ""}) {
        EXPECT_EQ(copy.convert(keys), original.convert(keys)) << keys;
        EXPECT_EQ(copy.replacement(keys), original.replacement(keys)) << keys;
        EXPECT_EQ(copy.detector.zhuyin_probability(keys), original.detector.zhuyin_probability(keys)) << keys;
    }
    // The same texts make the same bytes.
    const Engine again = Engine::with_english(
        fixture::engine(fixture::read("worked_examples.lexicon"), fixture::read("detector_su3.json")),
        fixture::read("english_words.txt"));
    EXPECT_TRUE(bytes_of(again) == bytes_of(original));
}

TEST(EngineData, RefusesDataThatFailsItsChecks) {
    const std::string good = bytes_of(fixture_engine());
    const auto changed = [&good](auto change) {
        std::string bytes = good;
        change(bytes);
        return bytes;
    };
    // Rows that alter the section count or table turn the checksum off, so the expected reason
    // must come from the section checks. A section as long as the whole data ends past it from any
    // offset above 0, and offset 130 falls inside the table itself. Overwriting the second id with
    // 1 repeats the first entry's id, while 99 leaves no trie section. A count of 1 << 30 entries
    // at 24 bytes each would need 24 GiB.
    const struct {
        const char* name;
        std::string bytes;
        bool checksum;
        const char* reason;
    } cases[] = {
        {"empty", "", true, "too short for a header"},
        {"header only", good.substr(0, 128), true, "cut short or extended"},
        {"cut in the middle", good.substr(0, good.size() / 2), true, "cut short or extended"},
        {"last byte missing", good.substr(0, good.size() - 1), true, "cut short or extended"},
        {"one byte too many", good + '\0', true, "cut short or extended"},
        {"another magic", changed([](std::string& b) { b[0] = 'X'; }), true, "wrong magic"},
        {"another version", changed([](std::string& b) { put<std::uint32_t>(b, version_at, 7); }), true,
         "format version 7"},
        {"other byte order", changed([](std::string& b) { put<std::uint32_t>(b, byte_order_at, 0x04030201); }), true,
         "other byte order"},
        {"damaged payload", changed([](std::string& b) { b[b.size() - 3] ^= 1; }), true, "checksum mismatch"},
        {"section past the end", changed([&](std::string& b) { put<std::uint64_t>(b, first_size_at, b.size()); }),
         false, "lies outside the data"},
        {"misplaced section", changed([](std::string& b) { put<std::uint64_t>(b, first_offset_at, 130); }), false,
         "lies outside the data"},
        {"section twice", changed([](std::string& b) { put<std::uint32_t>(b, second_id_at, 1); }), false,
         "appears twice"},
        {"section missing", changed([](std::string& b) { put<std::uint32_t>(b, second_id_at, 99); }), false,
         "no trie section"},
        {"huge section table", changed([](std::string& b) { put<std::uint32_t>(b, section_count_at, 1u << 30); }),
         false, "too many sections"},
    };
    for (const auto& c : cases) {
        const EngineOrError result = read(c.bytes, c.checksum);
        ASSERT_NE(error_of(result), nullptr) << c.name;
        EXPECT_NE(error_of(result)->find(c.reason), std::string::npos) << c.name << ": " << *error_of(result);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(error_of(result)->rfind("engine data: ", 0), 0u) << *error_of(result);
    }
}

// Data that passed no checksum (or whose checksum was forged) is still read
// safely: every damaged or cut copy is refused or answers, never reads
// outside the data. The sanitizer build makes a stray read fail here.
TEST(EngineData, DamagedDataNeverReadsOutsideItself) {
    const std::string good = bytes_of(fixture_engine());
    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(18);
    // Either outcome is accepted and the answers are dropped. An engine that was accepted is still
    // queried, because bad indexes may only be followed during a lookup.
    const auto exercise = [](const std::string& bytes) {
        const EngineOrError result = read(bytes, false);
        if (const Engine* engine = engine_of(result)) {
            for (std::string_view text : {"5j/jp6", "su3cl3 ", "5j/pj6 hello", "1qaz2wsx3edc", "ABC 5j/"}) {
                (void)engine->convert(text);
                (void)engine->replacement(text);
                (void)engine->analyze(text);
            }
        }
    };
    for (int round = 0; round < 400; ++round) {
        std::string bytes = good;
        // One to four bytes set at random past the header, where the checks
        // leave everything to the readers.
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k) {
            const std::size_t at = 128 + random() % (bytes.size() - 128);
            // Half the time the byte is replaced by a random one, otherwise a single bit is
            // flipped, which keeps values close to plausible ones.
            bytes[at] = static_cast<char>(random() % 2 == 0 ? random() : bytes[at] ^ (1 << (random() % 8)));
        }
        exercise(bytes);
    }
    // The step spreads at most 200 cuts over the data, from the empty prefix up to just short of
    // the full length. For 100000 bytes it is 501. The added 1 keeps the step above zero for data
    // under 200 bytes.
    for (std::size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 200) exercise(good.substr(0, cut));
}

}  // namespace
}  // namespace tolva::engine
