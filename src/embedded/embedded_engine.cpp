#include "embedded/embedded_engine.h"

#include <string>

#include "embedded/engine_data_file.h"
#include "engine/engine_data.h"

#if defined(TOLVA_ENGINE_DATA_LINKED)
extern "C" {
extern const std::byte tolva_engine_data_begin[];
extern const std::byte tolva_engine_data_end[];
extern const char tolva_engine_error_begin[];
extern const char tolva_engine_error_end[];
}
#endif

namespace tolva {

std::span<const std::byte> embedded::linked_data() {
#if defined(TOLVA_ENGINE_DATA_LINKED)
    return {tolva_engine_data_begin, tolva_engine_data_end};
#else
    return {};
#endif
}

std::string_view embedded::linked_error() {
#if defined(TOLVA_ENGINE_DATA_LINKED)
    return {tolva_engine_error_begin, static_cast<std::size_t>(tolva_engine_error_end - tolva_engine_error_begin)};
#else
    return {};
#endif
}

engine::EngineOrError embedded::engine_from_linked_data(std::span<const std::byte> data, std::string_view error) {
    if (data.empty()) return error.empty() ? std::string("no engine data was built into this program") : std::string(error);
    // The build wrote the data and the linker placed it: its structure is
    // checked, and every offset as it is used, but the checksum would read
    // every page of it at every start-up.
    return engine::engine_from_data(data, engine::DataChecks{false}, {});
}

engine::EngineOrError engine::Engine::from_embedded() {
#if defined(TOLVA_ENGINE_DATA_FILE)
    return embedded::engine_from_file(TOLVA_ENGINE_DATA_FILE);
#else
    return embedded::engine_from_linked_data(embedded::linked_data(), embedded::linked_error());
#endif
}

}  // namespace tolva
