// The file work a key decision of the X11 monitor can meet, per key: the fcitx5 module's
// handled-field file (read whole on every key, or answered from what was read while the file is
// unchanged) and one event-log line (appended at once, or put off until after the decision).
// The files live in a private folder under $TMPDIR (else /tmp), as the program's do.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/diagnostics/diagnostic_log.h"
#include "linux/handled_field_file.h"
#include "linux/private_files.h"

namespace {

using namespace tolva;

// A private folder for one benchmark, removed afterwards.
class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolva-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

linux_host::HandledFieldFile publishedField(const Folder& folder) {
    linux_host::HandledFieldFile file(folder.path() + "/tolva-fcitx5-field",
                                      std::make_shared<linux_host::PosixPrivateFiles>());
    if (!file.publish({::getpid(), false, "gtk_text"})) std::abort();
    return file;
}

// What every key cost before: the whole file read and parsed.
void BM_HandledFieldReadOnEveryKey(benchmark::State& state) {
    Folder folder;
    const linux_host::HandledFieldFile file = publishedField(folder);
    for (auto _ : state) {
        const auto field = file.read();
        benchmark::DoNotOptimize(field && field->focused);
    }
}
BENCHMARK(BM_HandledFieldReadOnEveryKey);

void BM_HandledFieldAnsweredWhileUnchanged(benchmark::State& state) {
    Folder folder;
    const linux_host::HandledFieldFile file = publishedField(folder);
    for (auto _ : state) benchmark::DoNotOptimize(file.moduleHandlesFocusedField());
}
BENCHMARK(BM_HandledFieldAnsweredWhileUnchanged);

void recordLine() {
    app::DiagnosticLog::record("space", "ok ", "skip=engine-reject", "XTerm", app::DiagnosticLog::TypedText::hidden);
}

void BM_EventLogLineWrittenAtOnce(benchmark::State& state) {
    Folder folder;
    app::DiagnosticLog::configure({std::make_shared<linux_host::PosixPrivateFiles>(), folder.path(), {}});
    for (auto _ : state) recordLine();
    app::DiagnosticLog::reset();
}
BENCHMARK(BM_EventLogLineWrittenAtOnce);

// The decision's share only: the writes run between the timed stretches, as they run after the
// decision in the program.
void BM_EventLogLineDeferred(benchmark::State& state) {
    Folder folder;
    app::DiagnosticLog::configure({std::make_shared<linux_host::PosixPrivateFiles>(), folder.path(), {}});
    std::vector<std::function<void()>> jobs;
    app::DiagnosticLog::deferWrites([&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); });
    int lines = 0;
    for (auto _ : state) {
        recordLine();
        if (++lines % 64 == 0) {
            state.PauseTiming();
            for (auto& job : jobs) job();
            jobs.clear();
            state.ResumeTiming();
        }
    }
    app::DiagnosticLog::flush();
    app::DiagnosticLog::reset();
}
BENCHMARK(BM_EventLogLineDeferred);

}  // namespace
