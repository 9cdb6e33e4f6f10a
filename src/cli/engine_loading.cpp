/*
 * Turns the engine's load result, which holds either an engine or an error, into a pointer,
 * reporting the error under the calling command's name.
 */
#include "cli/engine_loading.h"

#include <iostream>
#include <variant>

namespace tolva::cli {

std::shared_ptr<Engine> load_engine(std::string_view command) {
    auto loaded = Engine::load();
    if (auto* error = std::get_if<Engine::Error>(&loaded)) {
        std::cerr << "tolva " << command << ": cannot load the engine: " << error->description() << '\n';
        return nullptr;
    }
    return std::get<std::shared_ptr<Engine>>(std::move(loaded));
}

}  // namespace tolva::cli
