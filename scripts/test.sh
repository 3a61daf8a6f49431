#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. With --sanitize the tests run in an
# address and undefined-behaviour sanitizer build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
# The build's own output is kept, so a failed build shows why instead of ending in silence.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! "$root/scripts/build.sh" "$@" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "test: the build failed" >&2
    exit 1
fi
dir="$(tail -n 1 "$log")"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
