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
    // The reader takes word texts as they are, so only a UTF-8 lexicon promises UTF-8 results.
    const bool utf8 = tolva::engine::unicode::is_valid_utf8(text);
    for (const std::string_view run : {"5j/jp6", "su3cl3 ", "ab!x 1234cl4", "qwaszx"}) {
        const std::string converted = engine->convert(run);
        const std::string plain = engine->search(run, false, false);
        tolva::fuzz::require(!utf8 || tolva::engine::unicode::is_valid_utf8(converted), "conversion is UTF-8");
        tolva::fuzz::require(!utf8 || tolva::engine::unicode::is_valid_utf8(plain), "plain search is UTF-8");
    }
    return 0;
}
