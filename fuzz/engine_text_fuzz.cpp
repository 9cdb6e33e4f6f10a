// Conversion, replacement, analysis and hold on arbitrary bytes, over the
// engine of the compiled-in resources.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "fuzz_checks.h"

namespace {

// The engine is built on the first call and shared by every later input, so the load is paid for
// once per process.
const tolva::engine::Engine& real_engine() {
    static const tolva::engine::Engine engine = [] {
        tolva::engine::EngineOrError result = tolva::engine::Engine::from_embedded();
        tolva::fuzz::require(tolva::engine::engine_of(result) != nullptr, "the compiled-in engine loads");
        // The check above has already aborted if there is no engine, so std::get finds one to move
        // out.
        return std::move(std::get<tolva::engine::Engine>(result));
    }();
    return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tolva::fuzz::require;
    const tolva::engine::Engine& engine = real_engine();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool valid = tolva::engine::unicode::is_valid_utf8(text);

    // Checked whatever `valid` says: even a lone 0xFF byte must come out as UTF-8.
    tolva::fuzz::require_utf8(engine.convert(text), "conversion");

    const std::optional<std::string> replacement = engine.replacement(text);
    if (replacement) {
        tolva::fuzz::require_utf8(*replacement, "replacement");
        // Handing back the same bytes counts as a failure. Invalid input needs no comparison,
        // since a replacement that passed the UTF-8 check already differs from it.
        require(!valid || *replacement != text, "a replacement changes the text");
    }

    const tolva::engine::Analysis analysis = engine.analyze(text);
    require(analysis.coverage >= 0.0 && analysis.coverage <= 1.0, "coverage between 0 and 1");
    require(analysis.syllables >= 0, "a syllable count that is not negative");
    // NaN fails these comparisons too, so a score that is not a number aborts here.
    require(analysis.probability >= 0.0 && analysis.probability <= 1.0, "probability between 0 and 1");

    (void)engine.should_hold(text);
    return 0;
}
