#!/usr/bin/env bash
# Installs what is missing, builds, starts caseroll-server on port 8480 (unless one already
# answers there) and the chat server, Prosody, on port 8482 (likewise), opens the game's window
# and stops the servers it started when the game ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
dir="$("$root/scripts/build.sh" | tail -n 1)"

port=8480  # the backend address of data/settings.json
# The game's own data folder: the server's records sit beside the player's files.
if [[ -n "${XDG_DATA_HOME:-}" ]]; then
    data="$XDG_DATA_HOME/caseroll"
elif [[ -n "${HOME:-}" ]]; then
    data="$HOME/.local/share/caseroll"
else
    data="$PWD/.caseroll"
fi
mkdir -p "$data"

answers() { (exec 3<>"/dev/tcp/127.0.0.1/${1:-$port}") 2>/dev/null; }

server=""
stop_server() {
    if [[ -n "$server" ]] && kill -0 "$server" 2>/dev/null; then
        kill "$server"
        wait "$server" 2>/dev/null || true
    fi
}
chat_port=8482  # chatPort of data/settings.json
chat=""
stop_chat() {
    if [[ -n "$chat" ]] && kill -0 "$chat" 2>/dev/null; then
        kill "$chat"
        wait "$chat" 2>/dev/null || true
    fi
}
trap 'stop_chat; stop_server' EXIT

if answers; then
    echo "caseroll-server already answers on port $port; using it"
else
    # The key that signs store receipts stays in the data folder, readable by this user only.
    if [[ ! -s "$data/store-secret" ]]; then
        (umask 077 && head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$data/store-secret")
    fi
    "$dir/server/caseroll-server" --port "$port" --db "$data/server.sqlite" \
        --store-secret-file "$data/store-secret" >>"$data/server.log" 2>&1 &
    server=$!
    for _ in $(seq 100); do
        answers && break
        if ! kill -0 "$server" 2>/dev/null; then
            echo "caseroll-server did not start; the end of $data/server.log:" >&2
            tail -n 20 "$data/server.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    if ! answers; then
        echo "caseroll-server is not listening on port $port after 10 seconds" >&2
        exit 1
    fi
fi

if answers "$chat_port"; then
    echo "a chat server already answers on port $chat_port; using it"
else
    # The room, its history and the chat server's log live in the data folder too.
    mkdir -p "$data/chat"
    as_root=0
    if [[ $(id -u) -eq 0 ]]; then as_root=1; fi
    CASEROLL_CHAT_DATA="$data/chat" CASEROLL_CHAT_PORT="$chat_port" CASEROLL_CHAT_AS_ROOT="$as_root" \
        prosody -F --config "$root/deploy/prosody/caseroll.cfg.lua" >>"$data/chat/stdout.log" 2>&1 &
    chat=$!
    for _ in $(seq 100); do
        answers "$chat_port" && break
        if ! kill -0 "$chat" 2>/dev/null; then
            echo "the chat server did not start; the end of $data/chat/prosody.log:" >&2
            tail -n 20 "$data/chat/prosody.log" "$data/chat/stdout.log" >&2 || true
            chat=""
            break
        fi
        sleep 0.1
    done
    # The game runs without chat; the chat tab then says so and keeps trying by itself.
    answers "$chat_port" || echo "no chat server on port $chat_port; playing without chat" >&2
fi

status=0
"$dir/caseroll" "$@" || status=$?
exit "$status"
