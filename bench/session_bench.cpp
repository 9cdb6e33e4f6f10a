// Round trips through tolva_session_handle with the real embedded engine, as
// the keyboard monitor makes them: one call per key plus the release of the
// output record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "ffi/tolva.h"

namespace {

const TolvaEngine* engine() {
    static TolvaEngine* const instance = [] {
        TolvaEngine* built = tolva_engine_new();
        if (built == nullptr) std::abort();
        return built;
    }();
    return instance;
}

void feed(TolvaSession* session, std::uint32_t kind, const char* text, TolvaOutput& out) {
    tolva_session_handle(session, engine(), kind, text, 1, 1, 1.0, 0.75, &out);
    tolva_output_free(&out);
}

// A key that converts nothing, into a buffer already holding 180 characters:
// every call also trims the buffer, the most a plain key costs.
void BM_KeyIntoFullBuffer(benchmark::State& state) {
    TolvaSession* session = tolva_session_new();
    TolvaOutput out{};
    for (int i = 0; i < 200; ++i) feed(session, TOLVA_INPUT_TEXT, "a", out);
    for (auto _ : state) {
        feed(session, TOLVA_INPUT_TEXT, "a", out);
        benchmark::DoNotOptimize(out.swallow);
    }
    tolva_session_free(session);
}
BENCHMARK(BM_KeyIntoFullBuffer)->Repetitions(10)->ReportAggregatesOnly(true);

// Typing words: the keys of su3cl3, one space, and a boundary (a click
// elsewhere) so that no double space ever converts. Time per input.
void BM_KeysOfAWord(benchmark::State& state) {
    TolvaSession* session = tolva_session_new();
    TolvaOutput out{};
    static const char* const keys[] = {"s", "u", "3", "c", "l", "3"};
    std::size_t step = 0;
    for (auto _ : state) {
        if (step < 6) {
            feed(session, TOLVA_INPUT_TEXT, keys[step], out);
        } else if (step == 6) {
            feed(session, TOLVA_INPUT_SPACE, nullptr, out);
        } else {
            feed(session, TOLVA_INPUT_BOUNDARY, nullptr, out);
        }
        step = step == 7 ? 0 : step + 1;
        benchmark::DoNotOptimize(out.swallow);
    }
    tolva_session_free(session);
}
BENCHMARK(BM_KeysOfAWord)->Repetitions(10)->ReportAggregatesOnly(true);

// The timer's tick before the pause has passed: no conversion.
void BM_TickBeforePause(benchmark::State& state) {
    TolvaSession* session = tolva_session_new();
    TolvaOutput out{};
    feed(session, TOLVA_INPUT_TEXT, "su3cl3", out);
    for (auto _ : state) {
        feed(session, TOLVA_INPUT_TICK, nullptr, out);
        benchmark::DoNotOptimize(out.swallow);
    }
    tolva_session_free(session);
}
BENCHMARK(BM_TickBeforePause)->Repetitions(10)->ReportAggregatesOnly(true);

// The second space of su3cl3 followed by two spaces: the conversion itself.
// The keys before it are typed outside the timing.
void convert_on_double_space(benchmark::State& state, const char* keys) {
    TolvaSession* session = tolva_session_new();
    TolvaOutput out{};
    for (auto _ : state) {
        state.PauseTiming();
        feed(session, TOLVA_INPUT_BOUNDARY, nullptr, out);
        for (const char* k = keys; *k != '\0'; ++k) {
            const char key[2] = {*k, '\0'};
            feed(session, *k == ' ' ? TOLVA_INPUT_SPACE : TOLVA_INPUT_TEXT, key, out);
        }
        feed(session, TOLVA_INPUT_SPACE, nullptr, out);
        state.ResumeTiming();
        tolva_session_handle(session, engine(), TOLVA_INPUT_SPACE, nullptr, 1, 1, 1.0, 0.75, &out);
        if (out.has_replacement == 0) state.SkipWithError("no conversion");
        tolva_output_free(&out);
    }
    tolva_session_free(session);
}

void BM_DoubleSpaceConversion_su3cl3(benchmark::State& state) { convert_on_double_space(state, "su3cl3"); }
BENCHMARK(BM_DoubleSpaceConversion_su3cl3)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// A longer sentence: 5j/ jp6 (中文) and more.
void BM_DoubleSpaceConversion_sentence(benchmark::State& state) {
    convert_on_double_space(state, "5j/jp6ji3ej/ g4cl3");
}
BENCHMARK(BM_DoubleSpaceConversion_sentence)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
