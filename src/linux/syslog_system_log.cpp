/*
 * Blanks control bytes in a copy of the line, then sends it to syslog.
 */
#include "linux/syslog_system_log.h"

#include <syslog.h>

#include <string>

namespace tolva::linux_host {

void SyslogSystemLog::log(std::string_view line) {
    std::string text(line);
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    openlog("tolva", LOG_PID, LOG_USER);
    // The fixed format keeps percent signs literal.
    syslog(LOG_WARNING, "%s", text.c_str());
    closelog();
}

}  // namespace tolva::linux_host
