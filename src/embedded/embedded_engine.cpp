#include "embedded/embedded_engine.h"

#include <string>

#include "embedded/engine_data_file.h"
#include "engine/engine_data.h"

namespace tolva {

engine::EngineOrError embedded::engine_from_linked_data(std::span<const std::byte> data, std::string_view error) {
    if (data.empty())
        return error.empty() ? std::string("no engine data was built into this program") : std::string(error);
    // The build wrote the data and the linker placed it: its structure is
    // checked, and every offset as it is used, but the checksum would read
    // every page of it at every start-up.
    return engine::engine_from_data(data, engine::DataChecks{false}, {});
}

engine::EngineOrError engine::Engine::from_embedded() {
    const embedded::ProgramData data = embedded::program_data();
    if (!data.file.empty()) return embedded::engine_from_file(std::string(data.file));
    return embedded::engine_from_linked_data(data.linked, data.error);
}

}  // namespace tolva
