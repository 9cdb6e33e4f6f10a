#include "resources/embedded_resources.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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

void release_embedded_texts() {
#if defined(__linux__)
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (page_size <= 0) return;
    const auto page = static_cast<std::uintptr_t>(page_size);
    for (const std::string_view text : {embedded_lexicon(), embedded_detector(), embedded_english()}) {
        // Only the pages that lie wholly inside the text: its neighbours may be in use.
        const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
        const std::uintptr_t first = (begin + page - 1) / page * page;
        const std::uintptr_t last = (begin + text.size()) / page * page;
        if (last <= first) continue;
        // The texts are read-only pages of the executable: dropping them loses
        // nothing, and a later read maps the same bytes in again.
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
#endif
}

}  // namespace tolva::resources
