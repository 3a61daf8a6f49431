#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize).
# NINJA_JOBS sets how many compilers run at once; the default is one per core.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build"
flags=()
if [[ "${1:-}" == "--sanitize" ]]; then
    dir="$root/build-sanitize"
    flags=(-DCASEROLL_SANITIZE=ON -DCASEROLL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
ninja -C "$dir" -j "${NINJA_JOBS:-$(nproc)}"
echo "$dir"
