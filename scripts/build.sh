#!/usr/bin/env bash
# build.sh [DIR [CMAKE ARGS...]]: configures DIR (default: build) and builds the program tolva in it.
#
# A new DIR gets an optimised build with warnings as errors (and ccache when present): the
# flags of the first build of scripts/test-all.sh, which uses the same folder, so whichever
# runs first, the other reuses what it compiled. Tests and benchmarks are left out unless
# the arguments ask for them (-DBUILD_TESTING=ON, -DTOLVA_BENCHMARKS=ON). A folder keeps
# what it was configured with; CMAKE ARGS change it. TOLVA_TARGETS="all" (or a list of targets) builds those instead of the program.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
args=()
if [ ! -f "$dir/CMakeCache.txt" ]; then
    args+=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVA_WERROR=ON)
    if command -v ccache >/dev/null; then
        args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
fi
cmake -S . -B "$dir" "${args[@]}" "$@" >/dev/null
read -r -a targets <<<"${TOLVA_TARGETS:-tolva}"
cmake --build "$dir" --target "${targets[@]}"
