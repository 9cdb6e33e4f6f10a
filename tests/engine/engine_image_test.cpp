/*
 * Tests the image form of an engine, which is read in place from an aligned span. A good image
 * must give an equal engine, and a malformed or misaligned one must give no engine at all. In each
 * test the image is declared before the engine read from it, so it is destroyed after it.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/engine_image.h"
#include "engine_comparison.h"
#include "engine_fixture.h"

namespace tolva::engine {
namespace {

Engine fixture_engine() {
    return Engine::with_english(
        fixture::engine(fixture::read("worked_examples.lexicon"), fixture::read("detector_su3.json")),
        fixture::read("english_words.txt"));
}

TEST(EngineImage, ReadsBackTheEngineItWasWrittenFrom) {
    const Engine original = fixture_engine();
    const fixture::AlignedImage image(write_engine_image(original));
    const std::optional<Engine> read = engine_from_image(image.span());
    // Fatal, since the lines below dereference the optional.
    ASSERT_TRUE(read.has_value());
    fixture::expect_same_engine(original, *read);
    for (std::string_view keys : {"5j/jp6", "su3cl3", "hello", "5j/ jp6", ""}) {
        EXPECT_EQ(read->convert(keys), original.convert(keys)) << keys;
        EXPECT_EQ(read->replacement(keys), original.replacement(keys)) << keys;
        EXPECT_EQ(read->detector.zhuyin_probability(keys), original.detector.zhuyin_probability(keys)) << keys;
    }
}

TEST(EngineImage, RefusesImagesItCannotRead) {
    const std::string good = write_engine_image(fixture_engine());
    std::string other_version = good;
    // Adding one to the byte already there makes it differ from what the writer put, whatever that
    // value is.
    other_version[8] = static_cast<char>(other_version[8] + 1);
    std::string other_magic = good;
    other_magic[0] = 'X';
    // The last row passes undamaged bytes, so only their placement 8 bytes off the boundary can
    // cause the refusal.
    const struct {
        const char* name;
        std::string bytes;
        std::size_t shift;
    } cases[] = {
        {"empty", "", 0},
        {"header only", good.substr(0, 40), 0},
        {"cut in the trie", good.substr(0, good.size() / 3), 0},
        {"last byte missing", good.substr(0, good.size() - 1), 0},
        {"one byte too many", good + '\0', 0},
        {"another format version", other_version, 0},
        {"another magic", other_magic, 0},
        {"not on a 64-byte boundary", good, 8},
    };
    for (const auto& c : cases) {
        const fixture::AlignedImage image(c.bytes, c.shift);
        EXPECT_FALSE(engine_from_image(image.span()).has_value()) << c.name;
    }
}

TEST(EngineImage, CopiesOfABorrowingEngineCanChange) {
    const fixture::AlignedImage image(write_engine_image(fixture_engine()));
    const Engine read = *engine_from_image(image.span());
    // Changes to the copy must show there, next to the entries it already had, and must leave the
    // engine it came from untouched.
    Engine copy = read;
    copy.word_totals["中"] = 1;
    copy.english.insert("zebra");
    EXPECT_EQ(copy.word_totals.at("中"), 1);
    EXPECT_TRUE(copy.english.contains("zebra"));
    EXPECT_TRUE(copy.english.contains("hello"));
    // The count from the source data, 161776, and not the 1 written to the copy.
    EXPECT_EQ(read.word_totals.at("中"), 2 * 80888);
    EXPECT_FALSE(read.english.contains("zebra"));
    // A new word list replaces the old one instead of adding to it, so only "other" remains.
    EXPECT_EQ(Engine::with_english(read, "other\n").english.size(), 1u);
    EXPECT_EQ(copy.convert("5j/jp6"), "中文");
}

}  // namespace
}  // namespace tolva::engine
