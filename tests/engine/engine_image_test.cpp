#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "embedded/engine_image_data.h"
#include "engine/engine.h"
#include "engine/engine_image.h"
#include "engine_fixture.h"
#include "resources/embedded_resources.h"

namespace tolva::engine {
namespace {

// An image copied to a 64-byte boundary, as the linker places the real one.
class AlignedImage {
public:
    explicit AlignedImage(std::string_view bytes, std::size_t shift = 0)
        : block_(new (std::align_val_t{64}) std::byte[bytes.size() + shift + 1]), size_(bytes.size()), shift_(shift) {
        if (!bytes.empty()) std::memcpy(block_.get() + shift, bytes.data(), bytes.size());
    }
    std::span<const std::byte> span() const { return {block_.get() + shift_, size_}; }

private:
    struct Free {
        void operator()(std::byte* block) const { ::operator delete[](block, std::align_val_t{64}); }
    };
    std::unique_ptr<std::byte[], Free> block_;
    std::size_t size_;
    std::size_t shift_;
};

// The same engine: parameters, tables, and every node's children and words.
void expect_same_engine(const Engine& a, const Engine& b) {
    EXPECT_EQ(a.beta, b.beta);
    EXPECT_EQ(a.pattern, b.pattern);
    EXPECT_EQ(a.beam, b.beam);
    EXPECT_EQ(a.log_total, b.log_total);
    EXPECT_EQ(a.max_word_len, b.max_word_len);
    EXPECT_TRUE(a.syllable_keys == b.syllable_keys);
    EXPECT_TRUE(a.patterns.weights() == b.patterns.weights());
    EXPECT_TRUE(a.english == b.english);
    EXPECT_TRUE(a.word_totals == b.word_totals);
    EXPECT_EQ(a.detector.order, b.detector.order);
    EXPECT_EQ(a.detector.backoff, b.detector.backoff);
    EXPECT_EQ(a.detector.bias, b.detector.bias);
    for (const auto& [x, y] : {std::pair(&a.detector.z, &b.detector.z), std::pair(&a.detector.e, &b.detector.e)}) {
        EXPECT_EQ(x->uni_total, y->uni_total);
        EXPECT_TRUE(x->grams == y->grams);
        EXPECT_TRUE(x->contexts == y->contexts);
    }
    ASSERT_EQ(a.nodes.node_count(), b.nodes.node_count());
    std::size_t differing = 0;
    for (NodeIndex n = 0; n < a.nodes.node_count(); ++n) {
        const auto keys_a = a.nodes.child_keys(n);
        const auto keys_b = b.nodes.child_keys(n);
        const auto nodes_a = a.nodes.child_nodes(n);
        const auto nodes_b = b.nodes.child_nodes(n);
        bool same = std::equal(keys_a.begin(), keys_a.end(), keys_b.begin(), keys_b.end()) &&
                    std::equal(nodes_a.begin(), nodes_a.end(), nodes_b.begin(), nodes_b.end()) &&
                    a.nodes.subtree_best(n) == b.nodes.subtree_best(n);
        const auto words_a = a.nodes.words(n);
        const auto words_b = b.nodes.words(n);
        const auto shapes_a = a.nodes.shapes(n);
        const auto shapes_b = b.nodes.shapes(n);
        same = same && words_a.size() == words_b.size();
        for (std::size_t k = 0; same && k < words_a.size(); ++k) {
            const auto chars_a = a.nodes.word_chars(shapes_a[k]);
            const auto chars_b = b.nodes.word_chars(shapes_b[k]);
            same = a.nodes.text(words_a[k]) == b.nodes.text(words_b[k]) && words_a[k].freq == words_b[k].freq &&
                   words_a[k].boost == words_b[k].boost && words_a[k].is_symbol == words_b[k].is_symbol &&
                   shapes_a[k].score == shapes_b[k].score &&
                   std::equal(chars_a.begin(), chars_a.end(), chars_b.begin(), chars_b.end());
        }
        if (!same) ++differing;
    }
    EXPECT_EQ(differing, 0u);
}

Engine fixture_engine() {
    return Engine::with_english(
        fixture::engine(fixture::read("worked_examples.lexicon"), fixture::read("detector_su3.json")),
        fixture::read("english_words.txt"));
}

TEST(EngineImage, ReadsBackTheEngineItWasWrittenFrom) {
    const Engine original = fixture_engine();
    const AlignedImage image(write_engine_image(original));
    const std::optional<Engine> read = engine_from_image(image.span());
    ASSERT_TRUE(read.has_value());
    expect_same_engine(original, *read);
    for (std::string_view keys : {"5j/jp6", "su3cl3", "hello", "5j/ jp6", ""}) {
        EXPECT_EQ(read->convert(keys), original.convert(keys)) << keys;
        EXPECT_EQ(read->replacement(keys), original.replacement(keys)) << keys;
        EXPECT_EQ(read->detector.zhuyin_probability(keys), original.detector.zhuyin_probability(keys)) << keys;
    }
}

TEST(EngineImage, RefusesImagesItCannotRead) {
    const std::string good = write_engine_image(fixture_engine());
    std::string other_version = good;
    other_version[8] = static_cast<char>(other_version[8] + 1);
    std::string other_magic = good;
    other_magic[0] = 'X';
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
        const AlignedImage image(c.bytes, c.shift);
        EXPECT_FALSE(engine_from_image(image.span()).has_value()) << c.name;
    }
}

TEST(EngineImage, CopiesOfABorrowingEngineCanChange) {
    const AlignedImage image(write_engine_image(fixture_engine()));
    const Engine read = *engine_from_image(image.span());
    Engine copy = read;
    copy.word_totals["中"] = 1;
    copy.english.insert("zebra");
    EXPECT_EQ(copy.word_totals.at("中"), 1);
    EXPECT_TRUE(copy.english.contains("zebra"));
    EXPECT_TRUE(copy.english.contains("hello"));
    EXPECT_EQ(read.word_totals.at("中"), 2 * 80888);
    EXPECT_FALSE(read.english.contains("zebra"));
    EXPECT_EQ(Engine::with_english(read, "other\n").english.size(), 1u);
    EXPECT_EQ(copy.convert("5j/jp6"), "中文");
}

// The image the build linked in is the engine of the compiled-in texts.
TEST(EngineImage, EmbeddedImageIsTheEngineOfTheEmbeddedTexts) {
    if (resources::embedded_lexicon().empty()) GTEST_SKIP() << "built without resources/lexicon.txt";
    const std::optional<Engine> from_image = engine_from_image(embedded::engine_image());
    ASSERT_TRUE(from_image.has_value());
    EngineOrError parsed = Engine::from_sources(resources::embedded_lexicon(), resources::embedded_detector());
    ASSERT_EQ(error_of(parsed), nullptr) << *error_of(parsed);
    const Engine from_texts =
        Engine::with_english(std::move(std::get<Engine>(parsed)), resources::embedded_english());
    expect_same_engine(from_texts, *from_image);
}

}  // namespace
}  // namespace tolva::engine
