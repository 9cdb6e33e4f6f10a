#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "engine/string_hash.h"

// The detector.json object as read: every field required exactly once,
// unknown keys ignored.
namespace tolva::engine {

struct DetectorFile {
    std::int32_t order = 0;
    double backoff = 0.0;
    double bias = 0.0;
    std::int64_t z_uni_total = 0;
    std::int64_t e_uni_total = 0;
    StringMap<std::int64_t> z;
    StringMap<std::int64_t> e;
    StringMap<std::int64_t> ctx_z;
    StringMap<std::int64_t> ctx_e;
};

// Reads the JSON text. On failure, the reader's message. Never throws.
std::variant<DetectorFile, std::string> read_detector_file(std::string_view json);

}  // namespace tolva::engine
