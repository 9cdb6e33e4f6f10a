#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/private_files.h"

// The event log: one line per conversion decision, appended to a private file in the shared
// temporary folder and kept, the last 40 lines, in memory for the status file and the panel.
//
// Lines always enter the in-memory ring; the file is written only once the program has handed the
// log its file operations with configure(). Every file failure is swallowed.
namespace tolva::app::DiagnosticLog {

inline constexpr std::string_view kDefaultFolder = "/tmp";
inline constexpr std::string_view kEventsFileName = "tolva-events.log";
inline constexpr std::size_t kRingCapacity = 40;
// Past this size the file is cut back to its last kTrimKeepPieces pieces.
inline constexpr std::uint64_t kTrimThresholdBytes = 512000;
inline constexpr std::size_t kTrimKeepPieces = 800;
// Escaped buffers longer than this are cut.
inline constexpr std::size_t kQuotedBufferLimit = 80;

struct Setup {
    // Null: nothing is written to disk.
    std::shared_ptr<platform::PrivateFiles> files;
    // The folder of the event log and the status file.
    std::string folder = std::string(kDefaultFolder);
    // The time stamp of a line; null: the local wall-clock time as "HH:mm:ss.SSS".
    std::function<std::string()> stamp;
};

// Whether a line holds the typed buffer itself or only its length.
enum class TypedText { hidden, shown };

// Replaces the setup (file operations, folder, time stamps), after writing what waits for the
// previous one. The ring is left as it is.
void configure(Setup setup);
// Counts the calls of configure() and reset(), so that what was remembered about the files of one
// setup is not applied to the next.
std::uint64_t setupGeneration();
// Back to the initial state: no file operations, the default folder, an empty ring.
void reset();

// The folder and file operations currently configured, for the status file beside the log.
std::string folder();
std::shared_ptr<platform::PrivateFiles> files();
// A file of the given name in the configured folder.
std::string pathInFolder(std::string_view fileName);
// The event log's path: the folder followed by "/tolva-events.log".
std::string eventsPath();

// Is told once, the first time the event log or the status file is refused (a file another user
// made first, a link, ...), since nothing is written to it from then on: a message naming the file
// and why. `tolva run` prints it on standard error. Kept until reset().
void tellRefusal(std::function<void(const std::string& message)> listener);
// Notes that a diagnostic file was refused (`reason` names it): the first note since configure()
// becomes refusal() and goes to the listener.
void noteRefused(std::string_view reason);
// The message of the first refusal since configure(), for the status panel or the onboarding.
std::optional<std::string> refusal();

// How writes of the event log and the status file are put off: `later` runs its job soon, in the
// order given (a program hands it to a thread that writes), so that a decision never waits for the
// disk; lines that come before the job runs are written together, in order. Without it (the
// default) every write happens at once. Kept until reset().
void deferWrites(std::function<void(std::function<void()> job)> later);
// Runs a write of a diagnostic file the way deferWrites() said: through `later`, or now.
void runFileWork(std::function<void()> job);
// Writes the lines still waiting for their deferred write (before the program ends).
void flush();
// Defers the writes through `later` while it lives. finish(), or the end of its life, stops
// deferring, waits with `drain` until the jobs handed to `later` have run, and writes what is left,
// so that every write after it happens at once and in order.
class DeferredWrites {
public:
    DeferredWrites(std::function<void(std::function<void()> job)> later, std::function<void()> drain);
    ~DeferredWrites() { finish(); }
    DeferredWrites(const DeferredWrites&) = delete;
    DeferredWrites& operator=(const DeferredWrites&) = delete;
    void finish();

private:
    std::function<void()> drain_;
};

// Builds the line for one decision, keeps it in the ring and appends it to the file.
void record(std::string_view kind, std::string_view buf, std::string_view outcome,
            std::optional<std::string_view> front, TypedText typed = TypedText::shown);
// The last `limit` lines of the ring (all of them when there are fewer), oldest first.
std::vector<std::string> recentLines(std::size_t limit);

// The pieces of the above, exposed for tests.

// Line feeds and carriage returns written as the two characters "\n" and "\r".
std::string escapeLineBreaks(std::string_view text);
// The escaped buffer between double quotes; one of more than 80 characters (Unicode scalar values)
// keeps its first 80, followed by …"(len=N) with N the escaped length.
std::string quoteBuffer(std::string_view buf);
// "<stamp> <kind> buf=<quoted> <outcome> front=<front or ?>", with line breaks in the outcome and
// the front identifier escaped as well, so that a decision is always one line. With the typed text
// hidden, "len=<characters>" takes the place of "buf=<quoted>".
std::string formatLine(std::string_view stamp, std::string_view kind, std::string_view buf, std::string_view outcome,
                       std::optional<std::string_view> front, TypedText typed = TypedText::shown);
// "HH:mm:ss.SSS" in the local time zone.
std::string formatStamp(std::chrono::system_clock::time_point time);
// The file contents after trimming: split at every line feed (an empty last piece counts), keep the
// last 800 pieces, join them with line feeds and end with one more line feed.
std::string trimmedContents(std::string_view contents);

}  // namespace tolva::app::DiagnosticLog
