#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "engine/engine.h"

// The engine as one block of bytes that a later process reads in place: its
// tables become views into the block, so loading it copies and parses nothing.
// The build writes the image of the compiled-in resources and links it into
// the program; the format follows this build's data layout and is no
// exchange format.
namespace tolva::engine {

std::string write_engine_image(const Engine& engine);

// An engine over `image`, which must stay valid and unchanged while the engine
// or any copy of it exists, and start on a 64-byte boundary. Nothing when the
// image is empty, was written by a build with another layout or hash, or is
// cut short.
std::optional<Engine> engine_from_image(std::span<const std::byte> image);

}  // namespace tolva::engine
