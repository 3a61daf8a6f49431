#!/usr/bin/env bash
# Regenerates docs/screenshots/ by playing docs/tour.txt offscreen against a fresh local
# server and a fresh player.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
dir="$("$root/scripts/build.sh" | tail -n 1)"
scratch="$(mktemp -d)"
server_pid=""
cleanup() {
    if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# The server prints the address it listens on as its first line.
"$dir/server/caseroll-server" --port 0 --db "$scratch/server.sqlite" --log-level warn \
    >"$scratch/server.out" 2>"$scratch/server.err" &
server_pid=$!
address=""
for _ in $(seq 1 100); do
    address="$(grep -o 'http://[0-9.:]*' "$scratch/server.out" 2>/dev/null | head -n 1 || true)"
    [[ -n "$address" ]] && break
    if ! kill -0 "$server_pid" 2>/dev/null; then cat "$scratch/server.err" >&2; exit 1; fi
    sleep 0.1
done
if [[ -z "$address" ]]; then echo "screenshots: the server did not start" >&2; exit 1; fi

mkdir -p "$root/docs/screenshots"
cd "$root"
XDG_DATA_HOME="$scratch/data" "$dir/caseroll" --offscreen --script docs/tour.txt --seed 5 --backend "$address"
# The profile and a drop in four languages: the same tour, each with a fresh player.
for pair in Russian:ru Chinese:zh Japanese:ja Korean:ko; do
    lang="${pair%%:*}" code="${pair##*:}"
    mkdir -p "$scratch/$code/docs"
    sed "s|docs/screenshots/|$scratch/$code/|" docs/tour.txt >"$scratch/$code/tour.txt"
    XDG_DATA_HOME="$scratch/$code/data" "$dir/caseroll" --offscreen --script "$scratch/$code/tour.txt" \
        --seed 5 --lang "$lang" --backend "$address" >/dev/null
    cp "$scratch/$code/profile.png" "docs/screenshots/profile-$code.png"
    cp "$scratch/$code/drop.png" "docs/screenshots/drop-$code.png"
done
echo "screenshots written to docs/screenshots/"
