#pragma once

#include <cstddef>
#include <span>

// The engine image the build wrote from the resource texts and linked in;
// empty when the build could not construct an engine from them.
namespace tolva::embedded {

std::span<const std::byte> engine_image();

}  // namespace tolva::embedded
