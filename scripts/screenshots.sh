#!/usr/bin/env bash
# Regenerates docs/screenshots/ by playing docs/tour.txt offscreen against a fresh local
# server, a throwaway chat server with the tour's two other players (docs/chat-tour/tour_*.txt)
# and a fresh player.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
dir="$("$root/scripts/build.sh" | tail -n 1)"
scratch="$(mktemp -d)"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The server prints the address it listens on as its first line.
"$dir/server/caseroll-server" --port 0 --db "$scratch/server.sqlite" --log-level warn \
    >"$scratch/server.out" 2>"$scratch/server.err" &
server_pid=$!
pids+=("$server_pid")
address=""
for _ in $(seq 1 100); do
    address="$(grep -o 'http://[0-9.:]*' "$scratch/server.out" 2>/dev/null | head -n 1 || true)"
    [[ -n "$address" ]] && break
    if ! kill -0 "$server_pid" 2>/dev/null; then cat "$scratch/server.err" >&2; exit 1; fi
    sleep 0.1
done
if [[ -z "$address" ]]; then echo "screenshots: the server did not start" >&2; exit 1; fi

# Each tour has a chat server of its own, so its player's name is free in the channel, and
# Kestrel and Mira join it before the tour's player reaches the chat.
as_root=0
if [[ $(id -u) -eq 0 ]]; then as_root=1; fi
tour() {
    local run="$1"
    shift
    local chat_port=$((20000 + RANDOM % 30000))
    while answers "$chat_port"; do chat_port=$((chat_port + 1)); done
    mkdir -p "$scratch/$run-chat"
    CASEROLL_CHAT_DATA="$scratch/$run-chat" CASEROLL_CHAT_PORT="$chat_port" \
        CASEROLL_CHAT_AS_ROOT="$as_root" prosody -F --config "$root/deploy/prosody/caseroll.cfg.lua" \
        >"$scratch/$run-chat/stdout.log" 2>&1 &
    local chat_pid=$!
    pids+=("$chat_pid")
    for _ in $(seq 1 100); do answers "$chat_port" && break; sleep 0.1; done
    if ! answers "$chat_port"; then echo "screenshots: prosody did not start" >&2; exit 1; fi
    local others=()
    for who in kestrel mira; do
        XDG_DATA_HOME="$scratch/$run-$who" "$dir/caseroll" --offscreen \
            --script docs/chat-tour/tour_$who.txt --backend "$address" --chat-port "$chat_port" \
            >/dev/null &
        others+=($!)
        pids+=($!)
    done
    sleep 2
    XDG_DATA_HOME="$scratch/$run-data" "$dir/caseroll" --offscreen --seed 5 --backend "$address" \
        --chat-port "$chat_port" "$@"
    for p in "${others[@]}"; do wait "$p"; done
    kill "$chat_pid" 2>/dev/null || true
    wait "$chat_pid" 2>/dev/null || true
}

mkdir -p "$root/docs/screenshots"
cd "$root"
tour en --script docs/tour.txt
# The profile and a drop in four languages: the same tour, each with a fresh player.
for pair in Russian:ru Chinese:zh Japanese:ja Korean:ko; do
    lang="${pair%%:*}" code="${pair##*:}"
    mkdir -p "$scratch/$code/docs"
    sed "s|docs/screenshots/|$scratch/$code/|" docs/tour.txt >"$scratch/$code/tour.txt"
    tour "$code" --script "$scratch/$code/tour.txt" --lang "$lang" >/dev/null
    cp "$scratch/$code/profile.png" "docs/screenshots/profile-$code.png"
    cp "$scratch/$code/drop.png" "docs/screenshots/drop-$code.png"
done
echo "screenshots written to docs/screenshots/"
