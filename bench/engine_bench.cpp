// Construction and conversion speed of the engine.
//
// Engines come from the compiled-in resources ("embedded") and from the
// resource files in the source tree, falling back to the test fixtures where
// a resource file is missing ("files"; TOLVA_BENCH_FIXTURES=1 takes the
// fixtures whatever exists). Run with --benchmark_repetitions=N to get medians.
// The embedded engine reads the engine data the build linked in (see
// engine/engine_data.h); the "files" engine is parsed from the texts.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace {

using tolva::engine::Engine;
using tolva::engine::EngineOrError;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Sources {
    std::string lexicon;
    std::string detector;
    std::string english;
    std::string origin;  // which files were used
};

// The resource files, each replaced by its fixture when absent.
const Sources& file_sources() {
    static const Sources sources = [] {
        const std::string root = TOLVA_SOURCE_DIR;
        const bool fixtures_only = std::getenv("TOLVA_BENCH_FIXTURES") != nullptr;
        Sources s;
        const auto pick = [&](std::string& out, const std::string& resource, const std::string& fixture) {
            if (!fixtures_only) out = read_file(root + "/resources/" + resource);
            if (!out.empty()) {
                s.origin += resource + " ";
                return;
            }
            out = read_file(root + "/tests/engine/fixtures/" + fixture);
            s.origin += "fixture:" + fixture + " ";
        };
        pick(s.lexicon, "lexicon.txt", "worked_examples.lexicon");
        pick(s.detector, "detector.json", "detector_su3.json");
        pick(s.english, "english.txt", "english_words.txt");
        return s;
    }();
    return sources;
}

Engine build_from_files() {
    const Sources& s = file_sources();
    EngineOrError built = Engine::from_sources(s.lexicon, s.detector);
    if (const std::string* error = tolva::engine::error_of(built)) throw std::runtime_error(*error);
    return Engine::with_english(std::move(std::get<Engine>(built)), s.english);
}

const Engine& engine_from_files() {
    static const Engine engine = build_from_files();
    return engine;
}

// 20 keys: 我是中文你好 and a few more syllables.
const std::string twenty_keys = "ji3g45j/jp6su3cl3xu4";

// 180 characters of keys and spaces with a transposed, a neighbouring and a
// doubled key in every sentence.
std::string long_run_with_typos() {
    const std::string sentence = "su3cl3 ji3g4 5j/pj6 2u04dl3 uai6uu;4 fu4tj/ 5jj/ ";
    std::string run;
    while (run.size() < 180) run += sentence;
    run.resize(180);
    return run;
}

// CPU time of the process so far.
double cpu_micros() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Runs first, in a process that has not touched the engine yet: the resident
// size after construction, and the first conversions, which bring in the
// pages of the linked-in engine data that they read.
void BM_ResidentAfterEmbeddedConstruction(benchmark::State& state) {
    for (auto _ : state) {
        const long before = resident_kib();
        EngineOrError built = Engine::from_embedded();
        const long after = resident_kib();
        if (const std::string* error = tolva::engine::error_of(built)) {
            state.SkipWithError(("embedded resources: " + *error).c_str());
            return;
        }
        benchmark::DoNotOptimize(built);
        state.PauseTiming();
        const Engine& engine = *tolva::engine::engine_of(built);
        // Wall and CPU time: on a busy machine the wall time also counts
        // the time the process waited for a core.
        const double start_cpu = cpu_micros();
        const auto start = std::chrono::steady_clock::now();
        std::string out = engine.convert(twenty_keys);
        const auto first = std::chrono::steady_clock::now();
        const double first_cpu = cpu_micros();
        out += engine.convert(long_run_with_typos());
        const auto second = std::chrono::steady_clock::now();
        const double second_cpu = cpu_micros();
        benchmark::DoNotOptimize(out);
        const auto micros = [](auto from, auto to) {
            return std::chrono::duration<double, std::micro>(to - from).count();
        };
        state.counters["first_20key_cpu_us"] = first_cpu - start_cpu;
        state.counters["first_180char_cpu_us"] = second_cpu - first_cpu;
        state.counters["rss_MB"] = static_cast<double>(after) / 1024.0;
        state.counters["rss_growth_MB"] = static_cast<double>(after - before) / 1024.0;
        state.counters["nodes"] = static_cast<double>(engine.nodes.node_count());
        state.counters["data_MB"] = static_cast<double>(engine.data().size()) / 1e6;
        state.counters["first_20key_us"] = micros(start, first);
        state.counters["first_180char_us"] = micros(first, second);
        state.counters["rss_after_both_MB"] = static_cast<double>(resident_kib()) / 1024.0;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ResidentAfterEmbeddedConstruction)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ConstructEmbedded(benchmark::State& state) {
    for (auto _ : state) {
        EngineOrError built = Engine::from_embedded();
        if (const std::string* error = tolva::engine::error_of(built)) {
            state.SkipWithError(("embedded resources: " + *error).c_str());
            return;
        }
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_ConstructEmbedded)->Unit(benchmark::kMicrosecond);

void BM_ConstructFromFiles(benchmark::State& state) {
    const Sources& s = file_sources();
    state.SetLabel(s.origin);
    for (auto _ : state) {
        EngineOrError built = Engine::from_sources(s.lexicon, s.detector);
        if (const std::string* error = tolva::engine::error_of(built)) {
            state.SkipWithError(error->c_str());
            return;
        }
        Engine engine = Engine::with_english(std::move(std::get<Engine>(built)), s.english);
        benchmark::DoNotOptimize(engine);
    }
}
BENCHMARK(BM_ConstructFromFiles)->Unit(benchmark::kMillisecond);

void run_search(benchmark::State& state, const Engine& engine, const std::string& text, bool allow_typos) {
    std::string out;
    for (auto _ : state) {
        out = engine.search(text, allow_typos, true);
        benchmark::DoNotOptimize(out);
    }
    state.counters["chars"] = static_cast<double>(text.size());
}

void run_search(benchmark::State& state, const std::string& text, bool allow_typos) {
    state.SetLabel(file_sources().origin);
    run_search(state, engine_from_files(), text, allow_typos);
}

// The engine reading the linked-in data in place, once its pages are in.
const Engine* embedded_engine() {
    static const EngineOrError built = Engine::from_embedded();
    return tolva::engine::engine_of(built);
}

void BM_Convert20Keys(benchmark::State& state) { run_search(state, twenty_keys, true); }
BENCHMARK(BM_Convert20Keys)->Unit(benchmark::kMicrosecond);

void BM_Convert180CharsWithTypos(benchmark::State& state) { run_search(state, long_run_with_typos(), true); }
BENCHMARK(BM_Convert180CharsWithTypos)->Unit(benchmark::kMicrosecond);

void BM_Search180CharsExact(benchmark::State& state) { run_search(state, long_run_with_typos(), false); }
BENCHMARK(BM_Search180CharsExact)->Unit(benchmark::kMicrosecond);

void run_search_embedded(benchmark::State& state, const std::string& text) {
    const Engine* engine = embedded_engine();
    if (engine == nullptr) {
        state.SkipWithError("embedded resources did not construct");
        return;
    }
    run_search(state, *engine, text, true);
}

void BM_Convert20KeysEmbedded(benchmark::State& state) { run_search_embedded(state, twenty_keys); }
BENCHMARK(BM_Convert20KeysEmbedded)->Unit(benchmark::kMicrosecond);

void BM_Convert180CharsWithTyposEmbedded(benchmark::State& state) { run_search_embedded(state, long_run_with_typos()); }
BENCHMARK(BM_Convert180CharsWithTyposEmbedded)->Unit(benchmark::kMicrosecond);

}  // namespace
