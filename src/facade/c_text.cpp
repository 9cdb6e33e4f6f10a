/*
 * Copies a C string into a std::string before freeing the original, because the copy reads from
 * it.
 */
#include "facade/c_text.h"

#include "ffi/tolva.h"

namespace tolva::facade_detail {

std::string take_string(char* text) {
    if (text == nullptr) return {};
    std::string copy(text);
    tolva_string_free(text);
    return copy;
}

}  // namespace tolva::facade_detail
