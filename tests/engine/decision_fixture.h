#pragma once

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/engine.h"

// Small engines built from lexicon and detector texts written in the tests, for the
// language-decision tests.
namespace tolva::engine::testing {

// Detector whose probability is the same for every text: both models are empty,
// so the log-odds are the bias alone.
inline std::string constant_detector(double bias) {
    return "{\"order\":4,\"backoff\":0.4,\"bias\":" + std::to_string(bias) +
           ",\"z_uni_total\":1000,\"e_uni_total\":1000,\"z\":{},\"e\":{},\"ctx_z\":{},\"ctx_e\":{}}";
}

// Probability 1 for every text (log-odds far beyond the clamp).
inline std::string always_zhuyin() { return constant_detector(60.0); }
// Probability 0 for every text.
inline std::string never_zhuyin() { return constant_detector(-60.0); }
// The constant detector giving probability p.
inline std::string detector_with_probability(double p) { return constant_detector(std::log(p / (1.0 - p))); }

// Near 1 for every text without any of `markers`, near 0 for a text holding one: only
// the English model knows the markers, and each occurrence costs about 14.5 in log-odds.
inline std::string english_marker_detector(std::string_view markers) {
    std::string counts;
    for (char marker : markers) {
        if (!counts.empty()) counts += ',';
        counts += std::string("\"") + marker + "\":1000000";
    }
    return "{\"order\":4,\"backoff\":0.4,\"bias\":10,\"z_uni_total\":1000000,\"e_uni_total\":1000000,"
           "\"z\":{},\"e\":{" +
           counts + "},\"ctx_z\":{},\"ctx_e\":{}}";
}

// Lexicon text: a TOTAL header, optional extra header lines, then `entries`
// (rows of word TAB keys TAB freq TAB boost, one per line).
inline std::string lexicon_text(std::string_view entries, std::string_view header = {}) {
    std::string text = "TOTAL\t1000000\nPARAM\tbeta\t1.7\n";
    text += header;
    text += "ENTRIES\n";
    text += entries;
    return text;
}

inline Engine build_engine(std::string_view lexicon, std::string_view detector, std::string_view english = {}) {
    EngineOrError result = Engine::from_sources(lexicon, detector);
    if (const std::string* error = error_of(result)) throw std::runtime_error("fixture engine: " + *error);
    return Engine::with_english(std::move(std::get<Engine>(result)), english);
}

// An engine whose syllables are exactly `syllables` (each the key string of a
// one-character word) and whose detector is `detector`.
inline Engine syllable_engine(std::initializer_list<std::string_view> syllables,
                              std::string_view detector = always_zhuyin()) {
    std::string entries;
    for (std::string_view keys : syllables) {
        entries += "字\t";
        entries += keys;
        entries += "\t10\t0\n";
    }
    return build_engine(lexicon_text(entries), detector);
}

}  // namespace tolva::engine::testing
