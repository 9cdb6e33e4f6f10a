#include "engine/engine.h"

// Placeholder until replacement planning lands.
namespace tolva::engine {

std::optional<std::string> Engine::replacement(std::string_view) const { return std::nullopt; }
bool Engine::is_protected(std::u32string_view) const { return true; }
std::string Engine::render_segment(std::u32string_view) const { return {}; }
std::string Engine::render_body(std::string_view text, bool) const { return std::string(text); }

}  // namespace tolva::engine
