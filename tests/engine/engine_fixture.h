#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/engine.h"

// Engines built from the fixture files of this folder or from texts written in a test.
namespace tolva::engine::fixture {

inline std::string read(std::string_view name) {
    const std::string path = std::string(TOLVA_TEST_FIXTURES) + "/" + std::string(name);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A detector whose two models are empty and alike: the log-odds of every text
// are the bias alone.
inline std::string flat_detector_with_bias(double bias) {
    return R"({"order":4,"backoff":0.4,"bias":)" + std::to_string(bias) +
           R"(,"z_uni_total":1,"e_uni_total":1,"z":{},"e":{},"ctx_z":{},"ctx_e":{}})";
}

// Enough where only the lexicon matters.
inline std::string flat_detector() { return flat_detector_with_bias(0.0); }

inline Engine engine(std::string_view lexicon, std::string_view detector = {}) {
    const std::string json = detector.empty() ? flat_detector() : std::string(detector);
    EngineOrError result = Engine::from_sources(lexicon, json);
    if (const std::string* error = error_of(result)) throw std::runtime_error("fixture engine: " + *error);
    return std::move(std::get<Engine>(result));
}

// Lexicon text with TOTAL 1000000, the given header lines, ENTRIES and the entry rows.
inline std::string lexicon(std::string_view entries, std::string_view header = {}) {
    std::string text = "TOTAL\t1000000\n";
    text += header;
    text += "ENTRIES\n";
    text += entries;
    return text;
}

}  // namespace tolva::engine::fixture
