#!/usr/bin/env bash
# fuzz.sh [BUILD_DIR [TARGET...]]: builds libFuzzer targets (clang, ASan + UBSan, in
# BUILD_DIR, default build-clang, which scripts/test-all.sh shares) and runs them,
# FUZZ_SECONDS (default 30) each, one after another; by default every fuzz/*_fuzz.cpp.
#
# Each target starts from its seed corpus, fuzz/corpus/NAME/ (read only), and keeps what
# it finds in BUILD_DIR/fuzz/corpus/NAME/, so a later run goes on from there. A crash,
# leak, time-out or broken expectation stops the script with status 1 and leaves the
# input in BUILD_DIR/fuzz/artifacts/NAME/; minimise it with
#   BUILD_DIR/fuzz/NAME -minimize_crash=1 -runs=10000 INPUT
# FUZZ_WERROR=OFF builds without -Werror (clang warns about things GCC does not).
# Long runs: FUZZ_SECONDS=3600 scripts/fuzz.sh build-clang session_calls_fuzz
# (FUZZ_JOBS=2 runs two fuzzing processes per target).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-clang}
shift || true
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-1}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in fuzz/*_fuzz.cpp; do
        name=$(basename "$source" .cpp)
        targets+=("$name")
    done
fi
CC=clang CXX=clang++ TOLVA_TARGETS="${targets[*]}" scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOLVA_SANITIZE=ON -DTOLVA_FUZZ=ON -DTOLVA_WERROR="${FUZZ_WERROR:-ON}" >/dev/null
status=0
for name in "${targets[@]}"; do
    binary="$dir/fuzz/$name"
    corpus="$dir/fuzz/corpus/$name"
    artifacts="$dir/fuzz/artifacts/$name"
    mkdir -p "$corpus" "$artifacts"
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$artifacts/")
    [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")
    [ -f "fuzz/$name.options" ] && read -r -a extra <"fuzz/$name.options" && options+=("${extra[@]}")
    [ "$jobs" -gt 1 ] && options+=(-fork="$jobs")
    echo "== $name: ${seconds}s"
    if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$binary" "${options[@]}" "$corpus" $([ -d "fuzz/corpus/$name" ] && echo "fuzz/corpus/$name") \
        2>"$dir/fuzz/$name.log"; then
        echo "$name FAILED: input in $artifacts/, log in $dir/fuzz/$name.log"
        tail -n 40 "$dir/fuzz/$name.log"
        status=1
    fi
    grep -E "^#[0-9]+.*(DONE|pulse)|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb" \
        "$dir/fuzz/$name.log" | tail -n 5
done
exit $status
