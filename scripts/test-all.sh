#!/usr/bin/env bash
# Installs what is missing, builds twice (optimised with warnings as errors,
# and with AddressSanitizer + UndefinedBehaviorSanitizer), and runs every test
# in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVA_WERROR=ON
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTOLVA_WERROR=ON -DTOLVA_SANITIZE=ON -DTOLVA_BENCHMARKS=OFF
ctest --test-dir build --output-on-failure -j2
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j2
