// Writes the engine data of the resource texts, for the build to link in or
// to install:
//   tolva_engine_data LEXICON DETECTOR ENGLISH OUTPUT
// A missing input reads as an empty text. When the texts do not make an
// engine, OUTPUT is left empty and OUTPUT.error holds construction's message,
// which the program then reports as its construction error; otherwise
// OUTPUT.error is empty.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <variant>

#include "engine/engine.h"

namespace {

std::string read_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

// Written beside the target and renamed, so that a failed run leaves no half file.
bool write_file(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << "tolva_engine_data: cannot write " << path << "\n";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: tolva_engine_data LEXICON DETECTOR ENGLISH OUTPUT\n";
        return 2;
    }
    using tolva::engine::Engine;
    const std::string english = read_text(argv[3]);
    tolva::engine::EngineOrError built = Engine::from_sources(read_text(argv[1]), read_text(argv[2]));
    std::string data;
    std::string error;
    if (Engine* engine = std::get_if<Engine>(&built)) {
        const Engine full = Engine::with_english(std::move(*engine), english);
        data.assign(reinterpret_cast<const char*>(full.data().data()), full.data().size());
    } else {
        error = std::get<std::string>(built);
        std::cerr << "tolva_engine_data: no engine from the resources (" << error << "); writing empty data\n";
    }
    const std::string output = argv[4];
    return write_file(output + ".error", error) && write_file(output, data) ? 0 : 1;
}
