#include "resources/embedded_resources.h"

extern "C" {
extern const char tolva_resource_lexicon_begin[];
extern const char tolva_resource_lexicon_end[];
extern const char tolva_resource_detector_begin[];
extern const char tolva_resource_detector_end[];
extern const char tolva_resource_english_begin[];
extern const char tolva_resource_english_end[];
}

namespace tolva::resources {
namespace {

std::string_view between(const char* begin, const char* end) {
    return {begin, static_cast<std::string_view::size_type>(end - begin)};
}

}  // namespace

std::string_view embedded_lexicon() {
    return between(tolva_resource_lexicon_begin, tolva_resource_lexicon_end);
}

std::string_view embedded_detector() {
    return between(tolva_resource_detector_begin, tolva_resource_detector_end);
}

std::string_view embedded_english() {
    return between(tolva_resource_english_begin, tolva_resource_english_end);
}

}  // namespace tolva::resources
