#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "embedded/embedded_engine.h"
#include "engine/engine.h"
#include "engine/engine_image.h"
#include "engine_comparison.h"
#include "engine_fixture.h"
#include "resources/embedded_resources.h"

namespace tolva::engine {
namespace {

using embedded::engine_from_image_or_texts;
using embedded::ResourceTexts;

int texts_read = 0;
void count_texts_read() { ++texts_read; }

// The image the build linked in is the engine of the compiled-in texts.
TEST(EmbeddedEngine, LinkedImageIsTheEngineOfTheEmbeddedTexts) {
    if (resources::embedded_lexicon().empty()) GTEST_SKIP() << "built without resources/lexicon.txt";
    const std::optional<Engine> from_image = engine_from_image(embedded::engine_image());
    ASSERT_TRUE(from_image.has_value());
    EngineOrError parsed = Engine::from_sources(resources::embedded_lexicon(), resources::embedded_detector());
    ASSERT_EQ(error_of(parsed), nullptr) << *error_of(parsed);
    const Engine from_texts =
        Engine::with_english(std::move(std::get<Engine>(parsed)), resources::embedded_english());
    fixture::expect_same_engine(from_texts, *from_image);
}

TEST(EmbeddedEngine, TextsServeWhenTheImageCannot) {
    const std::string lexicon = fixture::read("worked_examples.lexicon");
    const std::string detector = fixture::read("detector_su3.json");
    const std::string english = fixture::read("english_words.txt");
    const Engine expected = Engine::with_english(fixture::engine(lexicon, detector), english);
    const fixture::AlignedImage image(write_engine_image(expected));
    const fixture::AlignedImage empty("");
    const fixture::AlignedImage cut(write_engine_image(expected).substr(0, 100));

    // A usable image wins over the texts, whatever they hold.
    texts_read = 0;
    EngineOrError from_image = engine_from_image_or_texts(image.span(), {"", "", ""}, count_texts_read);
    ASSERT_NE(engine_of(from_image), nullptr);
    fixture::expect_same_engine(expected, *engine_of(from_image));
    EXPECT_EQ(texts_read, 0);

    for (const fixture::AlignedImage* unusable : {&empty, &cut}) {
        texts_read = 0;
        EngineOrError from_texts =
            engine_from_image_or_texts(unusable->span(), {lexicon, detector, english}, count_texts_read);
        ASSERT_NE(engine_of(from_texts), nullptr);
        fixture::expect_same_engine(expected, *engine_of(from_texts));
        EXPECT_EQ(texts_read, 1);
    }

    // Texts that make no engine give construction's own message.
    EngineOrError failed = engine_from_image_or_texts(empty.span(), {"TOTAL\t5\n", detector, english});
    ASSERT_NE(error_of(failed), nullptr);
    EXPECT_EQ(*error_of(failed), "lexicon.txt is missing its entries");
}

TEST(EmbeddedEngine, FromEmbedded) {
    if (resources::embedded_lexicon().empty()) GTEST_SKIP() << "built without resources/lexicon.txt";
    const EngineOrError result = Engine::from_embedded();
    ASSERT_EQ(error_of(result), nullptr) << *error_of(result);
    const Engine& engine = *engine_of(result);
    EXPECT_FALSE(engine.english.empty());
    EXPECT_GT(engine.nodes.node_count(), 1000u);
    EXPECT_EQ(engine.convert("5j/jp6"), "中文");
}

}  // namespace
}  // namespace tolva::engine
