#pragma once

#include <memory>
#include <string_view>

#include "facade/engine.h"

namespace tolva::cli {

// Loads the engine from the compiled-in resources; on failure prints
// "tolva COMMAND: " and the reason on standard error and returns null.
std::shared_ptr<Engine> load_engine(std::string_view command);

}  // namespace tolva::cli
