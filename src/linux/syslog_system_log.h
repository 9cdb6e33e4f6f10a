#pragma once

#include <string_view>

#include "platform/system_log.h"

namespace tolva::linux_host {

// The system log through syslog(3) (the journal on systemd systems), as user-facility warnings
// tagged "tolva". Control characters in a line are written as spaces, so a line stays one line.
class SyslogSystemLog final : public platform::SystemLog {
public:
    void log(std::string_view line) override;
};

}  // namespace tolva::linux_host
