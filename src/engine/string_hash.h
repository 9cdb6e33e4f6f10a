#pragma once

#include <cstdint>
#include <string_view>

#include "engine/string_table.h"

// Sets and maps keyed by text that construction fills, searched with a
// std::string_view. They are flat tables (see string_table.h): keys are
// handed out as std::string_view.
namespace tolva::engine {

using StringSet = FlatStringTable<StringKeyRef>;

template <typename Value>
using StringMap = FlatStringTable<StringTableEntry<Value>>;

}  // namespace tolva::engine
