#!/usr/bin/env bash
# Installs, with apt (as root), whatever the build and the tests need and this
# machine lacks. Does nothing when everything is there.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config python3 libicu-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev)
if [ "${1:-}" = "--resources" ]; then
    # Inputs of the resource generators (tools/resources).
    packages+=(python3 rime-data-terra-pinyin rime-essay wamerican-huge wbritish-huge fortunes fortunes-min opencc gettext)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
fi
