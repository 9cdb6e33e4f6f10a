// Lexicon text: any bytes are read as a lexicon (with an empty detector model);
// when they make an engine, a few runs are converted over it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "fuzz_checks.h"

namespace {

constexpr std::string_view kFlatDetector =
    R"({"order":4,"backoff":0.4,"bias":0.0,"z_uni_total":1,"e_uni_total":1,"z":{},"e":{},"ctx_z":{},"ctx_e":{}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tolva::engine::Engine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tolva::engine::EngineOrError result = Engine::from_sources(text, kFlatDetector);
    const Engine* engine = tolva::engine::engine_of(result);
    if (engine == nullptr) {
        tolva::fuzz::require(!tolva::engine::error_of(result)->empty(), "a refused lexicon says why");
        return 0;
    }
    for (const std::string_view run : {"5j/jp6", "su3cl3 ", "ab!x 1234cl4", "qwaszx"}) {
        tolva::fuzz::require_utf8(engine->convert(run), "conversion");
        tolva::fuzz::require_utf8(engine->search(run, false, false), "search without typos or symbols");
    }
    return 0;
}
