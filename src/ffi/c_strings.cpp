/*
 * Checks and copies text where it crosses between C callers and the engine: incoming pointers
 * become validated views, and outgoing text becomes malloc'd copies that release_text hands to
 * free.
 */
#include "ffi/c_strings.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/unicode.h"

namespace tolva::ffi {

std::string_view read_text(const char* text) {
    if (text == nullptr) return {};
    std::string_view view(text);
    return engine::unicode::is_valid_utf8(view) ? view : std::string_view{};
}

char* new_text(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) text = {};
    // The extra byte holds the terminator, so even empty text gets an allocation and a null result
    // never means empty.
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) throw std::bad_alloc();  // the interface turns it into "no result"
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void release_text(char* text) { std::free(text); }

}  // namespace tolva::ffi
