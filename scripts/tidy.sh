#!/usr/bin/env bash
# tidy.sh [--all | FILE...]: clang-tidy with .clang-tidy (bugprone, performance, a cognitive
# complexity ceiling) on the C++ files this branch changes against main (or the FILEs, or
# with --all every source file). Reads the compile commands of BUILD_DIR (default: build,
# as scripts/build.sh makes it). Fails when clang-tidy reports anything.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[ -f "$build/compile_commands.json" ] || scripts/build.sh "$build" >/dev/null
files=("$@")
if [ "${1:-}" = "--all" ]; then
    mapfile -t files < <(git ls-files 'src/*.cpp' 'tests/*.cpp' 'fuzz/*.cpp' 'bench/*.cpp')
elif [ ${#files[@]} -eq 0 ]; then
    base=$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD)
    mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp')
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "tidy: no changed C++ files"
    exit 0
fi
status=0
for file in "${files[@]}"; do
    # Files outside this build (fuzz targets in a gcc build, tests without BUILD_TESTING) are skipped.
    grep -q "\"file\": \"$PWD/$file\"" "$build/compile_commands.json" || { echo "tidy: not in $build: $file"; continue; }
    clang-tidy -p "$build" --quiet "$file" 2>/dev/null | grep -E "warning:|error:" && status=1
done
exit $status
