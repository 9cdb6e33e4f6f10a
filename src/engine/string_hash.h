#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/string_table.h"

// Sets and maps keyed by text, searched with a std::string_view. They are
// flat tables (see string_table.h): keys are handed out as std::string_view.
namespace tolva::engine {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using StringSet = FlatStringTable<StringKeyRef>;

template <typename Value>
using StringMap = FlatStringTable<StringTableEntry<Value>>;

}  // namespace tolva::engine
