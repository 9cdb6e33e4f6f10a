// Detector JSON: any bytes are read as detector.json; when they make a model,
// an engine over a two-word lexicon scores a few texts with it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/detector.h"
#include "engine/detector_file.h"
#include "engine/engine.h"
#include "fuzz_checks.h"

namespace {

constexpr std::string_view kLexicon = "TOTAL\t1000\nENTRIES\n中\t5j/\t600\t0\n文\tjp6\t400\t0\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tolva::engine::Engine;
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    const auto file = tolva::engine::read_detector_file(json);
    const tolva::engine::EngineOrError result = Engine::from_sources(kLexicon, json);
    const Engine* engine = tolva::engine::engine_of(result);
    // The engine takes exactly the files the reader takes whose n-gram order it supports.
    const auto* read = std::get_if<tolva::engine::DetectorFile>(&file);
    const bool usable = read != nullptr && read->order <= tolva::engine::Detector::max_order;
    tolva::fuzz::require((engine != nullptr) == usable,
                         "the engine takes exactly the detector files the reader takes, up to the supported order");
    if (engine == nullptr) return 0;
    for (const std::string_view text : {"5j/jp6", "hello world", "su3cl3 the", ""}) {
        const tolva::engine::Analysis analysis = engine->analyze(text);
        tolva::fuzz::require(!(analysis.probability < 0.0) && !(analysis.probability > 1.0),
                             "a probability between 0 and 1 (or not a number)");
        (void)engine->should_hold(text);
        (void)engine->replacement(text);
    }
    return 0;
}
