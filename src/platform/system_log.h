#pragma once

#include <string_view>

namespace tolva::platform {

// The system's log, for the rare failure worth a line there.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void log(std::string_view line) = 0;

protected:
    SystemLog() = default;
};

}  // namespace tolva::platform
