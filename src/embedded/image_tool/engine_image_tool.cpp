// Writes the engine image of the resource texts for the build to link in:
//   tolva_engine_image LEXICON DETECTOR ENGLISH OUTPUT
// A missing input reads as an empty text. When the texts do not make an
// engine, the image is left empty and the program reads the texts at start-up
// instead, where construction reports the same error.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/engine_image.h"

namespace {

std::string read_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: tolva_engine_image LEXICON DETECTOR ENGLISH OUTPUT\n";
        return 2;
    }
    using tolva::engine::Engine;
    std::string image;
    tolva::engine::EngineOrError built = Engine::from_sources(read_text(argv[1]), read_text(argv[2]));
    if (Engine* engine = std::get_if<Engine>(&built)) {
        image = tolva::engine::write_engine_image(Engine::with_english(std::move(*engine), read_text(argv[3])));
    } else {
        std::cerr << "tolva_engine_image: no engine from the resources (" << std::get<std::string>(built)
                  << "); writing an empty image\n";
    }
    // Written beside the output and renamed, so that a failed run leaves no half image.
    const std::string temporary = std::string(argv[4]) + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), argv[4]) != 0) {
        std::cerr << "tolva_engine_image: cannot write " << argv[4] << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
