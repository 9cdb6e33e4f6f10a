#include "app/status_file.h"

#include <unistd.h>

#include <ctime>

#include "app/diagnostic_log.h"

namespace tolva::app {
namespace {

const char* flag(bool value) { return value ? "true" : "false"; }

}  // namespace

StatusSnapshot currentStatusSnapshot(bool trusted, bool tapUp, bool live,
                                     const std::optional<MonitorStatus>& monitor) {
    StatusSnapshot snapshot;
    snapshot.trusted = trusted;
    snapshot.tapUp = tapUp;
    snapshot.live = live;
    if (monitor) {
        snapshot.keys = monitor->keysSeen;
        snapshot.converts = monitor->converts;
        snapshot.note = monitor->lastKeyNote;
    }
    snapshot.pid = static_cast<std::int64_t>(::getpid());
    snapshot.time = std::chrono::system_clock::now();
    snapshot.eventsPath = DiagnosticLog::eventsPath();
    snapshot.recentLines = DiagnosticLog::recentLines(kStatusRecentLines);
    return snapshot;
}

std::string statusFileText(const StatusSnapshot& snapshot) {
    std::string text;
    text += "trusted=" + std::string(flag(snapshot.trusted)) + "\n";
    text += "tap=" + std::string(flag(snapshot.tapUp)) + "\n";
    text += "live=" + std::string(flag(snapshot.live)) + "\n";
    text += "keys=" + std::to_string(snapshot.keys) + "\n";
    text += "converts=" + std::to_string(snapshot.converts) + "\n";
    text += "note=" + DiagnosticLog::escapeLineBreaks(snapshot.note) + "\n";
    text += "pid=" + std::to_string(snapshot.pid) + "\n";
    text += "time=" + formatStatusTime(snapshot.time) + "\n";
    text += "events=" + snapshot.eventsPath + "\n";
    text += "--- recent ---\n";
    if (snapshot.recentLines.empty()) {
        text += "(empty)";
    } else {
        for (std::size_t i = 0; i < snapshot.recentLines.size(); ++i) {
            if (i > 0) text += "\n";
            text += snapshot.recentLines[i];
        }
    }
    return text;
}

std::string formatStatusTime(std::chrono::system_clock::time_point time) {
    const std::time_t whole =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm parts{};
    ::gmtime_r(&whole, &parts);
    char text[64];
    const std::size_t used = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return std::string(text, used);
}

std::string statusFilePath() { return DiagnosticLog::pathInFolder(kStatusFileName); }

bool writeStatusFile(const StatusSnapshot& snapshot) {
    auto files = DiagnosticLog::files();
    if (!files) return false;
    const auto replaced = files->replace(statusFilePath(), statusFileText(snapshot));
    if (replaced.status == platform::PrivateFileStatus::refused) DiagnosticLog::noteRefused(replaced.reason);
    return replaced.status == platform::PrivateFileStatus::ok;
}

}  // namespace tolva::app
