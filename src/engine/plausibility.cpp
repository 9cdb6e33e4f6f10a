#include "engine/engine.h"

// Placeholder until the plausibility check lands.
namespace tolva::engine {

bool Engine::output_is_reasonable(std::string_view, std::string_view) const { return false; }
bool Engine::has_solid_word_with_common_singles(std::span<const char32_t>) const { return false; }

}  // namespace tolva::engine
