#pragma once

#include <string_view>

namespace tolva::app {

// This application's bundle identifier: the name of its preferences domain, of its running
// instances and of its own windows as the frontmost application.
inline constexpr std::string_view kOwnBundleIdentifier = "app.tolva.mac";

}  // namespace tolva::app
