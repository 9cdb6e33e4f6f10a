#!/usr/bin/env bash
# test-all.sh: installs what is missing, then builds and tests in two folders, each
# keeping its own flags (so a second run, or README command 1 on `build`, rebuilds only
# what changed):
#   build        optimised (-O3), warnings as errors: every test; the benchmarks compiled
#   build-asan   Debug with AddressSanitizer + UndefinedBehaviorSanitizer: every test
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests

step() { echo "== $* (at ${SECONDS}s)"; }
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

step "optimised build, warnings as errors"
TOLVA_TARGETS=all scripts/build.sh build -DBUILD_TESTING=ON -DTOLVA_BENCHMARKS=ON
ctest --test-dir build --output-on-failure -j2

step "ASan + UBSan build"
TOLVA_TARGETS=all scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTOLVA_SANITIZE=ON -DBUILD_TESTING=ON
ctest --test-dir build-asan --output-on-failure -j2

# Formatting (scripts/format.sh applies .clang-format; enabled once the tree has been formatted):
# step "format check"; scripts/format.sh --check
step "done"
