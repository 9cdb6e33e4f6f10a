#include <optional>
#include <utility>

#include "embedded/engine_image_data.h"
#include "engine/engine.h"
#include "engine/engine_image.h"
#include "resources/embedded_resources.h"

extern "C" {
extern const std::byte tolva_engine_image_begin[];
extern const std::byte tolva_engine_image_end[];
}

namespace tolva {

std::span<const std::byte> embedded::engine_image() { return {tolva_engine_image_begin, tolva_engine_image_end}; }

namespace engine {

// The engine of the compiled-in texts. The build constructed it once and
// linked in its image, which is read in place; without a usable image the
// texts themselves are read.
EngineOrError Engine::from_embedded() {
    if (std::optional<Engine> engine = engine_from_image(embedded::engine_image())) return std::move(*engine);
    EngineOrError result = from_sources(resources::embedded_lexicon(), resources::embedded_detector());
    if (Engine* engine = std::get_if<Engine>(&result)) {
        result = with_english(std::move(*engine), resources::embedded_english());
    }
    // The engine holds copies of what it needs from the texts.
    resources::release_embedded_texts();
    return result;
}

}  // namespace engine
}  // namespace tolva
