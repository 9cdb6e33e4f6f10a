#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The status file: the monitor's health, its counters and the recent event-log lines, rewritten
// whole (atomically) on a status tick when any of it changed, beside the event log.
namespace tolva::app {

inline constexpr std::string_view kStatusFileName = "tolva-status.txt";
// How many of the recent log lines the status file shows.
inline constexpr std::size_t kStatusRecentLines = 24;

// What the monitor contributes; absent when there is no monitor (the engine failed to load).
struct MonitorStatus {
    std::int64_t keysSeen = 0;
    std::int64_t converts = 0;
    std::string lastKeyNote;
};

struct StatusSnapshot {
    bool trusted = false;
    bool tapUp = false;
    bool live = false;
    std::int64_t keys = 0;
    std::int64_t converts = 0;
    std::string note;
    std::int64_t pid = 0;
    std::chrono::system_clock::time_point time;
    std::string eventsPath;
    std::vector<std::string> recentLines;  // oldest first
};

// A snapshot of now: the given states, the monitor's counters (zero and an empty note without one),
// this process, the current time, the event log's path and its last 24 lines.
StatusSnapshot currentStatusSnapshot(bool trusted, bool tapUp, bool live, const std::optional<MonitorStatus>& monitor);

// The file's text: "trusted=", "tap=", "live=", "keys=", "converts=", "note=", "pid=", "time=",
// "events=" lines, "--- recent ---", then the recent lines ("(empty)" when there are none), with no
// line feed after the last. Line breaks in the note are escaped so that every field stays one line.
std::string statusFileText(const StatusSnapshot& snapshot);
// The time in UTC as "2025-01-31 08:15:00 +0000".
std::string formatStatusTime(std::chrono::system_clock::time_point time);

// The status file's path: the diagnostic folder followed by "/tolva-status.txt".
std::string statusFilePath();
// Replaces the status file with the snapshot's text through the diagnostic log's file operations,
// unless everything but the time equals what the last successful write of this setup put there: the
// "time=" line therefore tells when the content last changed. False when it was not written (no file
// operations configured, or a refused or failed write); the previous file then stays as it was.
// With the writes deferred (DiagnosticLog::deferWrites) it is true once the write is handed over,
// and a write that fails is made again at the next call.
bool writeStatusFile(const StatusSnapshot& snapshot);

}  // namespace tolva::app
