#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_registry.h"
#include "fuzz_checks.h"

// Runs a command of the tolva program on a script file written from the fuzz
// input, with its standard output and error streams discarded.
namespace tolva::fuzz {

inline int run_command_on_script(std::string_view command_name, const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolva-script-fuzz-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        require(fd >= 0, "a temporary file");
        ::close(fd);
        static std::string removed = pattern;
        std::atexit([] { std::filesystem::remove(removed); });
        // The commands turn stdio syncing off, and libstdc++ gives the standard streams new
        // buffers when that happens: turn it off first, then take the buffers away.
        std::ios::sync_with_stdio(false);
        return pattern;
    }();
    std::cout.rdbuf(nullptr);  // a stream without a buffer drops what it is given
    std::cerr.rdbuf(nullptr);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const cli::Command* command = cli::find_command(command_name);
    require(command != nullptr, "the command exists");
    const std::vector<std::string> args{path};
    const int status = command->run(args);
    std::cout.clear();
    std::cerr.clear();
    return status;
}

}  // namespace tolva::fuzz
