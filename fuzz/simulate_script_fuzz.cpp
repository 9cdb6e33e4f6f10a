// `tolva simulate` scenario scripts: any bytes replayed on the simulated
// desktop, with the keyboard monitor, the shell and the input sources.
#include <cstddef>
#include <cstdint>

#include "command_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int status = tolva::fuzz::run_command_on_script("simulate", data, size);
    tolva::fuzz::require(status == 0 || status == 1, "a scenario runs, or names the line that stops it");
    return 0;
}
