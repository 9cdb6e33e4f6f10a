#pragma once

#include <cstdint>

namespace tolva::sim {

// Written into the source user-data field of every event the simulated desktop's key source and text
// output produce for the program, so that they come back marked as its own. ASCII "tolvaSLF".
inline constexpr std::int64_t kOwnEventMarker = 0x746F6C7661534C46;

}  // namespace tolva::sim
