#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz/ (clang, libFuzzer, address and undefined-behaviour
# sanitizers) and runs each on its seed corpus from fuzz/corpus/<target>/.
# Usage: scripts/fuzz.sh [--seconds N] [--parallel] [--build-only] [TARGET...]
#   --seconds N   how long each target runs (default 25)
#   --parallel    run the targets side by side, one process each, instead of one after another
# New inputs go to build-fuzz/corpus/<target>/, faults to build-fuzz/artifacts/<target>/, the
# output to build-fuzz/logs/<target>.log. Fails when any target found a fault.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build-fuzz"
all=(form record http signin script layout)
seconds=25 parallel=0 buildOnly=0 targets=()
while (($#)); do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --parallel) parallel=1; shift ;;
        --build-only) buildOnly=1; shift ;;
        -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) targets+=("$1"); shift ;;
    esac
done
((${#targets[@]})) || targets=("${all[@]}")

cxx="$(command -v clang++-14 || command -v clang++ || true)"
[[ -n "$cxx" ]] || { echo "fuzz: clang++ is missing (scripts/install-deps.sh installs it)"; exit 1; }
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root/fuzz" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" >/dev/null
ninja -C "$dir" -j "${NINJA_JOBS:-$(nproc)}" $(printf 'fuzz_%s ' "${targets[@]}") >"$dir/build.log" 2>&1 ||
    { tail -40 "$dir/build.log"; exit 1; }
((buildOnly)) && exit 0

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$dir/logs"
run() {
    local t="$1"
    mkdir -p "$dir/corpus/$t" "$dir/artifacts/$t"
    "$dir/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$dir/artifacts/$t/" "$dir/corpus/$t" "$root/fuzz/corpus/$t" \
        >"$dir/logs/$t.log" 2>&1
}
declare -A pids=() status=()
for t in "${targets[@]}"; do
    [[ -d "$root/fuzz/corpus/$t" ]] || { echo "fuzz: no target '$t' (targets: ${all[*]})"; exit 1; }
    if ((parallel)); then
        run "$t" & pids[$t]=$!
    else
        run "$t" && status[$t]=0 || status[$t]=$?
    fi
done
for t in "${!pids[@]}"; do wait "${pids[$t]}" && status[$t]=0 || status[$t]=$?; done

failed=0
for t in "${targets[@]}"; do
    runs=$(grep -oE 'stat::number_of_executed_units: +[0-9]+' "$dir/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
    rate=$(grep -oE 'stat::average_exec_per_sec: +[0-9]+' "$dir/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
    if [[ "${status[$t]}" == 0 ]]; then
        echo "fuzz $t: ok, $runs runs in ${seconds} s ($rate/s)"
    else
        failed=1
        echo "fuzz $t: FAULT (exit ${status[$t]}), log $dir/logs/$t.log:"
        grep -E 'ERROR|runtime error|caseroll fuzz|Test unit written|SUMMARY' "$dir/logs/$t.log" | head -20
    fi
done
exit "$failed"
