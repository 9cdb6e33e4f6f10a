#include "embedded/embedded_engine.h"

#include <optional>
#include <utility>

#include "engine/engine_image.h"
#include "resources/embedded_resources.h"

extern "C" {
extern const std::byte tolva_engine_image_begin[];
extern const std::byte tolva_engine_image_end[];
}

namespace tolva {

std::span<const std::byte> embedded::engine_image() { return {tolva_engine_image_begin, tolva_engine_image_end}; }

engine::EngineOrError embedded::engine_from_image_or_texts(std::span<const std::byte> image,
                                                           const ResourceTexts& texts,
                                                           void (*after_reading_texts)()) {
    using engine::Engine;
    if (std::optional<Engine> from_image = engine::engine_from_image(image)) return std::move(*from_image);
    engine::EngineOrError result = Engine::from_sources(texts.lexicon, texts.detector);
    if (Engine* built = std::get_if<Engine>(&result)) result = Engine::with_english(std::move(*built), texts.english);
    if (after_reading_texts != nullptr) after_reading_texts();
    return result;
}

engine::EngineOrError engine::Engine::from_embedded() {
    // Where the texts are read, the engine keeps copies of what it needs, and
    // their pages go back to the system.
    return embedded::engine_from_image_or_texts(
        embedded::engine_image(),
        {resources::embedded_lexicon(), resources::embedded_detector(), resources::embedded_english()},
        resources::release_embedded_texts);
}

}  // namespace tolva
