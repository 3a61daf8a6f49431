#!/usr/bin/env bash
# Makes docs/screenshots/chat.png: two scripted players (docs/chat-tour/) talk in the channel
# of a throwaway chat server, beside a fresh local backend.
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

"$dir/server/caseroll-server" --port 0 --db "$scratch/server.sqlite" --log-level warn \
    >"$scratch/server.out" 2>"$scratch/server.err" &
pids+=($!)
address=""
for _ in $(seq 1 100); do
    address="$(grep -o 'http://[0-9.:]*' "$scratch/server.out" 2>/dev/null | head -n 1 || true)"
    [[ -n "$address" ]] && break
    sleep 0.1
done
if [[ -z "$address" ]]; then echo "chat-screenshot: the server did not start" >&2; exit 1; fi

chat_port=$((20000 + RANDOM % 30000))
while answers "$chat_port"; do chat_port=$((chat_port + 1)); done
mkdir -p "$scratch/chat"
as_root=0
if [[ $(id -u) -eq 0 ]]; then as_root=1; fi
CASEROLL_CHAT_DATA="$scratch/chat" CASEROLL_CHAT_PORT="$chat_port" CASEROLL_CHAT_AS_ROOT="$as_root" \
    prosody -F --config "$root/deploy/prosody/caseroll.cfg.lua" >"$scratch/chat/stdout.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do answers "$chat_port" && break; sleep 0.1; done
if ! answers "$chat_port"; then echo "chat-screenshot: prosody did not start" >&2; exit 1; fi

cd "$root"
mkdir -p docs/screenshots
XDG_DATA_HOME="$scratch/friend" "$dir/caseroll" --offscreen --script docs/chat-tour/friend.txt \
    --seed 3 --backend "$address" --chat-port "$chat_port" &
friend=$!
pids+=("$friend")
sleep 1
XDG_DATA_HOME="$scratch/player" "$dir/caseroll" --offscreen --script docs/chat-tour/player.txt \
    --seed 4 --backend "$address" --chat-port "$chat_port"
wait "$friend"
echo "screenshot written to docs/screenshots/chat.png"
