#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "engine/engine.h"

// The engine of the compiled-in resources. The build constructs it once from
// the resource texts and links in its image (see engine/engine_image.h), which
// Engine::from_embedded reads in place.
namespace tolva::embedded {

// The image the build linked in; empty when the build could not construct an
// engine from the texts.
std::span<const std::byte> engine_image();

struct ResourceTexts {
    std::string_view lexicon;
    std::string_view detector;
    std::string_view english;
};

// The engine `image` holds; when the image is not usable, the engine of the
// texts (from_sources, then with_english), or its construction error, and
// `after_reading_texts` is called once they have been read.
engine::EngineOrError engine_from_image_or_texts(std::span<const std::byte> image, const ResourceTexts& texts,
                                                 void (*after_reading_texts)() = nullptr);

}  // namespace tolva::embedded
