#!/usr/bin/env bash
# build.sh DIR [CMAKE ARGS...]: configure (once) and build the project into DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}; shift || true
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir"
