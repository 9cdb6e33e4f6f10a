#include "app/diagnostics/diagnostic_log.h"

#include <cstddef>
#include <ctime>
#include <deque>
#include <mutex>
#include <utility>

namespace tolva::app::DiagnosticLog {
namespace {

// The lock guards every other field. It is not recursive, so a callback run while it is held would
// deadlock as soon as it called back into the log.
struct State {
    std::mutex lock;
    std::deque<std::string> ring;
    Setup setup;
    std::optional<std::string> refusal;
    std::function<void(const std::string&)> refusalListener;
    std::uint64_t generation = 0;
    std::function<void(std::function<void()>)> later;
    // Lines waiting for their deferred write, and whether that write is asked for.
    std::string waiting;
    bool writeAsked = false;
};

State& state() {
    static State shared;
    return shared;
}

// Adds a slash only where one is lacking: "/tmp" and "/tmp/" give the same path, while an empty
// folder gives a path at the root.
std::string joinPath(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

// Continuation bytes have the top bits 10: 0xB8 & 0xC0 is 0x80, while the lead byte 0xE4 gives
// 0xC0 and plain ASCII gives 0x00 or 0x40.
bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Characters are counted as Unicode scalar values: every byte that does not continue a UTF-8
// sequence starts one.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (char byte : text) count += isContinuationByte(byte) ? 0 : 1;
    return count;
}

// The cut falls on the first byte of the character after the limit, so no UTF-8 sequence is split.
// With a limit of 2, one ASCII letter, a three-byte character and another letter are cut at byte
// 4.
std::string_view firstCharacters(std::string_view text, std::size_t limit) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isContinuationByte(text[i])) continue;
        if (seen == limit) return text.substr(0, i);
        ++seen;
    }
    return text;
}

// Cuts the file back to its last pieces. The text is split as bytes, so a file holding invalid
// UTF-8 is trimmed too instead of growing without end.
void trimFile(platform::PrivateFiles& files, const std::string& path) {
    auto read = files.read(path);
    // A file that cannot be read is left as it is, since replacing it would lose its lines.
    if (read.status != platform::PrivateFileStatus::ok) return;
    files.replace(path, trimmedContents(read.contents));
}

void appendToFile(platform::PrivateFiles& files, const std::string& path, const std::string& lines) {
    auto appended = files.append(path, lines);
    // Only a refusal is reported; other failures drop the lines silently.
    if (appended.status == platform::PrivateFileStatus::refused) noteRefused(appended.reason);
    if (appended.status != platform::PrivateFileStatus::ok) return;
    if (appended.size > kTrimThresholdBytes) trimFile(files, path);
}

}  // namespace

void configure(Setup setup) {
    // Must come before the lock is taken, because flush() takes the same lock, and before the
    // setup changes, because flush() reads the files and folder from it.
    flush();
    State& shared = state();
    std::lock_guard guard(shared.lock);
    shared.setup = std::move(setup);
    shared.refusal.reset();
    ++shared.generation;
}

std::uint64_t setupGeneration() {
    State& shared = state();
    std::lock_guard guard(shared.lock);
    return shared.generation;
}

void reset() {
    State& shared = state();
    std::lock_guard guard(shared.lock);
    shared.setup = Setup{};
    shared.ring.clear();
    shared.refusal.reset();
    shared.refusalListener = nullptr;
    shared.later = nullptr;
    // Waiting lines are discarded here, whereas configure() writes them first.
    shared.waiting.clear();
    shared.writeAsked = false;
    ++shared.generation;
}

void deferWrites(std::function<void(std::function<void()> job)> later) {
    State& shared = state();
    std::lock_guard guard(shared.lock);
    shared.later = std::move(later);
}

void runFileWork(std::function<void()> job) {
    std::function<void(std::function<void()>)> later;
    {
        State& shared = state();
        std::lock_guard guard(shared.lock);
        later = shared.later;
    }
    if (later) {
        later(std::move(job));
    } else {
        job();
    }
}

void flush() {
    State& shared = state();
    std::string lines;
    std::shared_ptr<platform::PrivateFiles> files;
    std::string path;
    {
        std::lock_guard guard(shared.lock);
        // Cleared even when nothing waits; otherwise record() would believe a job is still coming
        // and would never ask for another.
        shared.writeAsked = false;
        if (shared.waiting.empty()) return;
        // The lines are taken out under the lock and written after it is released, so record() can
        // queue new ones during the disk write.
        lines.swap(shared.waiting);
        files = shared.setup.files;
        path = joinPath(shared.setup.folder, kEventsFileName);
    }
    if (files) appendToFile(*files, path, lines);
}

DeferredWrites::DeferredWrites(std::function<void(std::function<void()> job)> later, std::function<void()> drain)
    : drain_(std::move(drain)) {
    deferWrites(std::move(later));
}

void DeferredWrites::finish() {
    if (!drain_) return;
    deferWrites(nullptr);
    drain_();
    drain_ = nullptr;
    flush();
}

void tellRefusal(std::function<void(const std::string& message)> listener) {
    State& shared = state();
    std::lock_guard guard(shared.lock);
    shared.refusalListener = std::move(listener);
}

void noteRefused(std::string_view reason) {
    State& shared = state();
    std::function<void(const std::string&)> tell;
    std::string message;
    {
        std::lock_guard guard(shared.lock);
        // Later refusals are ignored until configure() or reset() clears the first, so the
        // listener hears one message per setup.
        if (shared.refusal) return;
        message = "the diagnostic files are not written: " + std::string(reason) +
                  " (a file left by another user or a link; remove it to write them again)";
        shared.refusal = message;
        tell = shared.refusalListener;
    }
    if (tell) tell(message);
}

std::optional<std::string> refusal() {
    State& shared = state();
    std::lock_guard guard(shared.lock);
    return shared.refusal;
}

std::string folder() {
    State& shared = state();
    std::lock_guard guard(shared.lock);
    return shared.setup.folder;
}

std::shared_ptr<platform::PrivateFiles> files() {
    State& shared = state();
    std::lock_guard guard(shared.lock);
    return shared.setup.files;
}

std::string pathInFolder(std::string_view fileName) { return joinPath(folder(), fileName); }

std::string eventsPath() { return pathInFolder(kEventsFileName); }

void record(std::string_view kind, std::string_view buf, std::string_view outcome,
            std::optional<std::string_view> front, TypedText typed) {
    State& shared = state();
    Setup setup;
    {
        std::lock_guard guard(shared.lock);
        // A copy lets the stamp function run without the lock and keeps files and folder from the
        // same setup for a direct write below.
        setup = shared.setup;
    }
    const std::string stamp = setup.stamp ? setup.stamp() : formatStamp(std::chrono::system_clock::now());
    std::string line = formatLine(stamp, kind, buf, outcome, front, typed);
    std::function<void(std::function<void()>)> later;
    {
        std::lock_guard guard(shared.lock);
        shared.ring.push_back(line);
        while (shared.ring.size() > kRingCapacity) shared.ring.pop_front();
        if (setup.files && shared.later) {
            shared.waiting.append(line).append("\n");
            // The job already asked for will pick this line up as well: three lines recorded
            // before it runs cause one write.
            if (shared.writeAsked) return;
            shared.writeAsked = true;
            later = shared.later;
        }
    }
    if (later) {
        // Called with the lock released, since a scheduler that runs its job immediately would
        // enter flush(), which locks again.
        later([] { flush(); });
    } else if (setup.files) {
        line.push_back('\n');
        appendToFile(*setup.files, joinPath(setup.folder, kEventsFileName), line);
    }
}

std::vector<std::string> recentLines(std::size_t limit) {
    State& shared = state();
    std::lock_guard guard(shared.lock);
    // Clamping keeps the iterator within the ring: a limit of 100 with 40 lines held gives 40.
    const std::size_t count = limit < shared.ring.size() ? limit : shared.ring.size();
    return {shared.ring.end() - static_cast<std::ptrdiff_t>(count), shared.ring.end()};
}

std::string escapeLineBreaks(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else {
            escaped.push_back(c);
        }
    }
    return escaped;
}

std::string quoteBuffer(std::string_view buf) {
    const std::string escaped = escapeLineBreaks(buf);
    // The length is taken after escaping, so a line break counts as two characters: 79 letters and
    // a line feed make 81, which is cut to 80 and marked len=81.
    const std::size_t length = characterCount(escaped);
    if (length <= kQuotedBufferLimit) return "\"" + escaped + "\"";
    return std::string(1, '"').append(firstCharacters(escaped, kQuotedBufferLimit)) +
           "…\"(len=" + std::to_string(length) + ")";
}

std::string formatLine(std::string_view stamp, std::string_view kind, std::string_view buf, std::string_view outcome,
                       std::optional<std::string_view> front, TypedText typed) {
    std::string line;
    line.append(stamp).append(" ").append(kind);
    if (typed == TypedText::shown) {
        line.append(" buf=").append(quoteBuffer(buf));
    } else {
        // Counts the unescaped buffer, so a line break is one character here.
        line.append(" len=").append(std::to_string(characterCount(buf)));
    }
    line.append(" ").append(escapeLineBreaks(outcome));
    line.append(" front=").append(front ? escapeLineBreaks(*front) : std::string("?"));
    return line;
}

std::string formatStamp(std::chrono::system_clock::time_point time) {
    // Rounding down rather than toward zero keeps the milliseconds within 0 to 999 even for times
    // before the epoch.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time - seconds).count();
    const std::time_t whole = std::chrono::system_clock::to_time_t(seconds);
    std::tm parts{};
    ::localtime_r(&whole, &parts);
    char text[32];
    const std::size_t used = std::strftime(text, sizeof text, "%H:%M:%S", &parts);
    std::string stamp(text, used);
    // Adding 1000 and dropping the first digit pads with zeros: 7 becomes 1007, then "007".
    const auto threeDigits = std::to_string(1000 + millis).substr(1);
    return stamp + "." + threeDigits;
}

std::string trimmedContents(std::string_view contents) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto feed = contents.find('\n', start);
        if (feed == std::string_view::npos) {
            pieces.push_back(contents.substr(start));
            break;
        }
        pieces.push_back(contents.substr(start, feed - start));
        start = feed + 1;
    }
    // With 1000 pieces the first 200 are skipped; with 800 or fewer all are kept. A final line
    // feed yields an empty last piece, which takes one of the 800 places.
    const std::size_t first = pieces.size() > kTrimKeepPieces ? pieces.size() - kTrimKeepPieces : 0;
    std::string trimmed;
    trimmed.reserve(contents.size());
    for (std::size_t i = first; i < pieces.size(); ++i) {
        if (i > first) trimmed.push_back('\n');
        trimmed.append(pieces[i]);
    }
    trimmed.push_back('\n');
    return trimmed;
}

}  // namespace tolva::app::DiagnosticLog
