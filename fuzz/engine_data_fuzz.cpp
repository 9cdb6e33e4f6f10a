// Engine data: any bytes read as engine data, without the payload checksum
// (which would turn away nearly every mutation before the sections are read);
// an engine that comes out answers a conversion, a replacement and an analysis.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/engine.h"
#include "engine/engine_data.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tolva::engine::DataChecks checks;
    checks.checksum = false;
    const tolva::engine::EngineOrError result =
        tolva::engine::engine_from_data_copy(std::as_bytes(std::span(data, size)), checks);
    const tolva::engine::Engine* engine = tolva::engine::engine_of(result);
    if (engine == nullptr) {
        tolva::fuzz::require(!tolva::engine::error_of(result)->empty(), "refused data says why");
        return 0;
    }
    (void)engine->convert("5j/jp6 su3cl3");
    (void)engine->replacement("su3cl3 ");
    (void)engine->analyze("ji3g4 hello");
    (void)engine->should_hold("5j/");
    return 0;
}
