#pragma once

#include <string>

#include "engine/engine.h"

// Engine data read from a file, as packagers may install it under share/.
namespace tolva::embedded {

// The engine of the data in the file at `path`, checked in full (checksum
// included); an error naming the file and what is wrong with it when the
// file cannot be read or fails a check.
engine::EngineOrError engine_from_file(const std::string& path);

}  // namespace tolva::embedded
