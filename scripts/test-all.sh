#!/usr/bin/env bash
# test-all.sh: installs what is missing, then builds and tests in four folders, each
# keeping its own flags (so a second run, or README command 1 on `build`, rebuilds only
# what changed):
#   build        optimised (Release, -O2), warnings as errors: every test; the benchmarks compiled
#   build-asan   Debug with AddressSanitizer + UndefinedBehaviorSanitizer: every test
#   build-tsan   ThreadSanitizer: the tests whose code runs on several threads (construction
#                reads the lexicon on two threads; the search keeps buffers per thread; the
#                diagnostic files are written on a thread of their own)
#   build-clang  clang with ASan + UBSan and libFuzzer (warnings shown, not errors): the engine and
#                the layers the fuzz targets reach, and a run of each CI_FUZZ_TARGETS
#                target for FUZZ_SECONDS (default 20) from its seed corpus
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests

step() { echo "== $* (at ${SECONDS}s)"; }
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
CI_FUZZ_TARGETS=${CI_FUZZ_TARGETS:-lexicon_fuzz detector_fuzz engine_data_fuzz engine_text_fuzz session_calls_fuzz settings_file_fuzz session_script_fuzz simulate_script_fuzz}

step "format check (scripts/format.sh applies .clang-format)"
scripts/format.sh --check

step "optimised build, warnings as errors"
TOLVA_TARGETS=all scripts/build.sh build -DBUILD_TESTING=ON -DTOLVA_BENCHMARKS=ON
# The desktop tests drive a real Xvfb, window manager, toolkit clients and fcitx5 on a loaded
# machine; a test that fails is run once more (both runs stay in the log), so a fault has to show
# twice in a row to fail CI.
ctest --test-dir build --output-on-failure -j2 --repeat until-pass:2

step "ASan + UBSan build"
TOLVA_TARGETS=all scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTOLVA_SANITIZE=ON -DBUILD_TESTING=ON
# As above, a desktop test that fails is run once more (an xterm started for fcitx5 once showed no
# window within 30 s here while the suite ran two tests at a time; alone it passed 12 times of 12).
ctest --test-dir build-asan --output-on-failure -j2 --repeat until-pass:2

step "ThreadSanitizer build: the threaded tests"
TOLVA_TARGETS="engine_construction_test engine_search_test app_writer_thread_test" scripts/build.sh build-tsan \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVA_TSAN=ON -DBUILD_TESTING=ON
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j2 \
    -R '^(engine/(construction|search)|app/writer_thread)_test$'

step "clang build with libFuzzer: short fuzz runs"
FUZZ_SECONDS=${FUZZ_SECONDS:-20} FUZZ_WERROR=${FUZZ_WERROR:-OFF} scripts/fuzz.sh build-clang ${CI_FUZZ_TARGETS}

step "done"
