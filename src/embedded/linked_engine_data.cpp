// The engine data the build links into the program (engine_data.S).
#include "embedded/embedded_engine.h"

extern "C" {
// Only the addresses of these symbols matter: each begin/end pair bounds a block, so no size is
// stored.
extern const std::byte tolva_engine_data_begin[];
extern const std::byte tolva_engine_data_end[];
extern const char tolva_engine_error_begin[];
extern const char tolva_engine_error_end[];
}

namespace tolva {

std::span<const std::byte> embedded::linked_data() { return {tolva_engine_data_begin, tolva_engine_data_end}; }

// The length is the distance between the two symbols, so no terminating NUL is needed.
std::string_view embedded::linked_error() {
    return {tolva_engine_error_begin, static_cast<std::size_t>(tolva_engine_error_end - tolva_engine_error_begin)};
}

// The empty file name makes Engine::from_embedded take the linked data.
embedded::ProgramData embedded::program_data() { return {linked_data(), linked_error(), {}}; }

}  // namespace tolva
