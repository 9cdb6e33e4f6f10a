#include <cstdlib>
#include <iostream>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/unicode.h"

// The language decision on the shipped engine: replacement of a double-space buffer and of a
// full mixed buffer, and analyze of a full buffer.
namespace {

using tolva::engine::Engine;

const Engine& shipped_engine() {
    static const tolva::engine::EngineOrError result = Engine::from_embedded();
    const Engine* engine = tolva::engine::engine_of(result);
    if (engine == nullptr) {
        std::cerr << "the embedded engine failed to load: " << *tolva::engine::error_of(result) << '\n';
        std::abort();
    }
    return *engine;
}

// Repeats `pattern` and cuts it to exactly `length` scalar values.
std::string buffer_of(const std::u32string& pattern, std::size_t length) {
    std::u32string text;
    while (text.size() < length) text += pattern;
    text.resize(length);
    return tolva::engine::unicode::encode(text);
}

// 以播放位置設定: 20 keys, seven syllables, then the first space.
const std::string double_space_buffer = "u31i4z;4jo454gk42u/4 ";

// English words, an option, a number, a path and Zhuyin runs, 180 characters: the
// session's buffer limit.
const std::string mixed_buffer = buffer_of(
    U"please run make --verbose 2024 u31i4z;4jo454gk42u/4 then su3cl3 2u04sl3 ~/src/x.cpp "
    U"5j/jp6 ji3vu/ e.g don't wait ",
    180);

// Only Zhuyin keys with a space now and then: the whole-text route with typos on.
const std::string zhuyin_buffer = buffer_of(U"u31i4z;4jo454gk42u/4vm03fm3fmm4u.41u0ru,4 ", 180);

void BM_ReplacementDoubleSpace(benchmark::State& state) {
    const Engine& engine = shipped_engine();
    for (auto _ : state) benchmark::DoNotOptimize(engine.replacement(double_space_buffer));
}

void BM_ReplacementMixed180(benchmark::State& state) {
    const Engine& engine = shipped_engine();
    for (auto _ : state) benchmark::DoNotOptimize(engine.replacement(mixed_buffer));
}

void BM_ReplacementZhuyin180(benchmark::State& state) {
    const Engine& engine = shipped_engine();
    for (auto _ : state) benchmark::DoNotOptimize(engine.replacement(zhuyin_buffer));
}

void BM_Analyze180(benchmark::State& state) {
    const Engine& engine = shipped_engine();
    for (auto _ : state) benchmark::DoNotOptimize(engine.analyze(mixed_buffer));
}

// The two halves of analyze, to show where its time goes.
void BM_Cover180(benchmark::State& state) {
    const Engine& engine = shipped_engine();
    const std::u32string lower = tolva::engine::unicode::to_lower(tolva::engine::unicode::decode(mixed_buffer));
    for (auto _ : state) benchmark::DoNotOptimize(engine.cover(lower));
}

void BM_ZhuyinProbability180(benchmark::State& state) {
    const Engine& engine = shipped_engine();
    for (auto _ : state) benchmark::DoNotOptimize(engine.detector.zhuyin_probability(mixed_buffer));
}

void BM_AnalyzeZhuyin180(benchmark::State& state) {
    const Engine& engine = shipped_engine();
    for (auto _ : state) benchmark::DoNotOptimize(engine.analyze(zhuyin_buffer));
}

BENCHMARK(BM_ReplacementDoubleSpace)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReplacementMixed180)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReplacementZhuyin180)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Analyze180)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Cover180)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ZhuyinProbability180)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_AnalyzeZhuyin180)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
