#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "engine/engine.h"

// The engine of the resources the program was built with. The build
// constructs it once from the resource texts and links in its engine data
// (see engine/engine_data.h), which Engine::from_embedded reads in place; a
// build configured with TOLVA_ENGINE_DATA_FILE reads the same data from that
// file instead.
namespace tolva::embedded {

// The engine data the build linked in; empty when the build could not
// construct an engine from the texts, or reads its data from a file.
std::span<const std::byte> linked_data();
// Why the build could not construct an engine; empty when it could.
std::string_view linked_error();

// Where this program's engine data is: the data linked in (and the build's
// error), or the file to read it from. Every program links one definition:
// linked_engine_data.cpp for the data linked in, engine_data_path.cpp for a
// file named at build time (a packager's share/ file, or the data file the
// build wrote, which the tests read rather than each linking a copy).
struct ProgramData {
    std::span<const std::byte> linked;
    std::string_view error;
    std::string_view file;  // empty unless the data is read from this file
};
ProgramData program_data();

// The engine of linked data: `data` when it holds any (it must outlive the
// engine), else `error` as the construction error.
engine::EngineOrError engine_from_linked_data(std::span<const std::byte> data, std::string_view error);

}  // namespace tolva::embedded
