// Engine data read at start-up from the file TOLVA_ENGINE_DATA_PATH, which the
// build names: nothing is linked in.
#include "embedded/embedded_engine.h"

namespace tolva {

std::span<const std::byte> embedded::linked_data() { return {}; }

std::string_view embedded::linked_error() { return {}; }

embedded::ProgramData embedded::program_data() { return {{}, {}, TOLVA_ENGINE_DATA_PATH}; }

}  // namespace tolva
