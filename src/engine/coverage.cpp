#include "engine/engine.h"

// Placeholder until coverage analysis lands.
namespace tolva::engine {

Cover Engine::cover(std::span<const char32_t>) const { return {}; }
Analysis Engine::analyze(std::string_view) const { return {}; }
bool Engine::should_hold(std::string_view) const { return false; }

}  // namespace tolva::engine
