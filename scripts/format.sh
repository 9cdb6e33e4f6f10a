#!/usr/bin/env bash
# format.sh [--check] [FILE...]: formats the C and C++ files of the repository (or the
# FILEs) with clang-format and .clang-format. --check changes nothing: it lists the files
# that formatting would change and fails when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
if [ "${1:-}" = "--check" ]; then
    check=true
    shift
fi
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
    mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
fi
if ! $check; then
    clang-format -i "${files[@]}"
    exit 0
fi
status=0
for file in "${files[@]}"; do
    if ! clang-format --dry-run -Werror "$file" 2>/dev/null; then
        echo "needs formatting: $file"
        status=1
    fi
done
exit $status
