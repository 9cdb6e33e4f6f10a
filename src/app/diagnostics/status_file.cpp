#include "app/diagnostics/status_file.h"

#include <unistd.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>

#include "app/diagnostics/diagnostic_log.h"

namespace tolva::app {
namespace {

const char* flag(bool value) { return value ? "true" : "false"; }

// What the last successful write put into the file, apart from its time, and under which setup of
// the diagnostic files.
struct LastWrite {
    std::uint64_t generation = 0;
    std::string path;
    std::string textWithoutTime;
    bool operator==(const LastWrite&) const = default;
};

// Set when a write is asked for and cleared again by a write that failed, which may run on the
// thread the diagnostic writes are deferred to.
struct LastWriteGuarded {
    std::mutex lock;
    LastWrite value;
};

LastWriteGuarded& lastWrite() {
    static LastWriteGuarded shared;
    return shared;
}

}  // namespace

StatusSnapshot currentStatusSnapshot(bool trusted, bool tapUp, bool live, const std::optional<MonitorStatus>& monitor) {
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
    // Rounding down drops the fraction: 08:15:00.900 is shown as 08:15:00.
    const std::time_t whole = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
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
    StatusSnapshot timeless = snapshot;
    timeless.time = {};
    const std::string comparable = statusFileText(timeless);
    const std::string path = statusFilePath();
    const std::uint64_t generation = DiagnosticLog::setupGeneration();
    LastWriteGuarded& last = lastWrite();
    LastWrite wanted{generation, path, comparable};
    {
        std::lock_guard guard(last.lock);
        if (last.value == wanted) return true;
        last.value = wanted;
    }
    // Read back only when the write ran at once.
    auto written = std::make_shared<std::atomic<bool>>(true);
    DiagnosticLog::runFileWork(
        [files = std::move(files), text = statusFileText(snapshot), wanted = std::move(wanted), written, &last] {
            const auto replaced = files->replace(wanted.path, text);
            if (replaced.status == platform::PrivateFileStatus::refused) DiagnosticLog::noteRefused(replaced.reason);
            if (replaced.status == platform::PrivateFileStatus::ok) return;
            *written = false;
            std::lock_guard guard(last.lock);
            if (last.value == wanted) last.value = LastWrite{};
        });
    return *written;
}

}  // namespace tolva::app
