#pragma once

#include <string>

// Why the last tolva_engine_new on this thread returned null. For C++
// callers that link the interface statically (the facade); the C interface
// itself reports only the null handle.
namespace tolva::ffi {

std::string last_engine_error();

}  // namespace tolva::ffi
