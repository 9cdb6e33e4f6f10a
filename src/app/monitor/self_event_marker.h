#pragma once

#include <cstdint>

namespace tolva::app {

// Written into the source user-data field of every event the program
// synthesizes or re-posts; the taps pass events that carry it untouched.
// ASCII "tolvaSLF".
inline constexpr std::int64_t kSelfEventMarker = 0x746F6C7661534C46;

}  // namespace tolva::app
