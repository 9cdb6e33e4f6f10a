// `tolva session` scripts: any bytes replayed through one input session.
#include <cstddef>
#include <cstdint>

#include "command_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int status = tolva::fuzz::run_command_on_script("session", data, size);
    tolva::fuzz::require(status == 0 || status == 1, "a script runs, or names its bad lines");
    return 0;
}
