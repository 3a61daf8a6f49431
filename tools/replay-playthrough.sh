#!/usr/bin/env bash
# Replays a folder of play-through scripts under --check-screens in every language (or the
# ones chosen), each run against a fresh caseroll-server and a fresh chat server of its own,
# several at once, and prints a table: script, language, pass or fail, the first failure line.
# A run fails on the game's exit status or on any screen-check finding.
#
# tools/replay-playthrough.sh [-j N] [--lang CODES] [--build DIR] [--out DIR] [--keep]
#                             SCRIPTS_DIR [SCRIPT...]
#   -j N          runs at once (default 4)
#   --lang CODES  comma-separated language codes (ru,en,zh,ko,ja,es,pt,fr,de; default all)
#   --build DIR   where caseroll and server/caseroll-server are (default build/)
#   --out DIR     where each run's output, screenshots and the table go (default a temporary
#                 folder, removed at the end unless --keep or --out is given)
#   SCRIPT        script names without .txt (default every script in the folder)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prep_dir="$root/tools/replay-prep"

jobs=4
langs="ru,en,zh,ko,ja,es,pt,fr,de"
build="$root/build"
out=""
keep=0
scripts_dir=""
chosen=()
while [[ $# -gt 0 ]]; do
    case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    --lang) langs="$2"; shift 2 ;;
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --out) out="$2"; keep=1; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '2,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "replay: unknown option $1" >&2; exit 2 ;;
    *)
        if [[ -z "$scripts_dir" ]]; then scripts_dir="$(cd "$1" && pwd)"; else chosen+=("$1"); fi
        shift
        ;;
    esac
done
if [[ -z "$scripts_dir" ]]; then echo "replay: give the folder of scripts" >&2; exit 2; fi
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then echo "replay: -j takes a number, not $jobs" >&2; exit 2; fi
game="$build/caseroll"
server_bin="$build/server/caseroll-server"
for b in "$game" "$server_bin"; do
    if [[ ! -x "$b" ]]; then echo "replay: $b is missing; build first" >&2; exit 2; fi
done
if [[ -z "$out" ]]; then out="$(mktemp -d)"; fi
mkdir -p "$out"
out="$(cd "$out" && pwd)"

language_name() {
    case "$1" in
    ru) echo Russian ;; en) echo English ;; zh) echo Chinese ;; ko) echo Korean ;;
    ja) echo Japanese ;; es) echo Spanish ;; pt) echo Portuguese ;; fr) echo French ;;
    de) echo German ;; *) return 1 ;;
    esac
}
IFS=, read -r -a lang_list <<<"$langs"
for l in "${lang_list[@]}"; do
    language_name "$l" >/dev/null || { echo "replay: unknown language code $l" >&2; exit 2; }
done

# What each script needs around it, as its README and first line describe. A script not
# named here runs alone on a fresh account against a running server.
#   after   scripts played first on the same account and server, in order; prep:NAME is one
#           of tools/replay-prep/ (coins: a balance to play with, and other accounts the
#           scripts take as given)
#   server  closed: the backend is a port nobody listens on; otherwise settings for it
#   outage  S: the server stops once the roll has begun and starts again S seconds later
#   kill    S: the game is killed (SIGKILL) S seconds after the roll has begun
#   data    store-link: the game's settings name a store page, so Update has a place to go;
#           ads-fail: every house ad fails to load
#   words   WORD=KEY: the script waits for the English WORD; in another language it waits for
#           the text of message KEY in that language (data/texts/messages.json), on the
#           same line of a copy of the script
#   meant   the error a script ends with when the game answers its question as it should:
#           the script waits for, or presses, what the game rightly does not show; the run
#           passes when it ends with exactly that error and the screen check found nothing
setup() {
    local after="" server="" outage="" kill="" data="" meant="" words=""
    case "$1" in
    02_profile) server="--promo 4=HELLO" ;;
    04_history) after="03_cases" words="verif=fair_verifiable" ;;
    09_inventory | 37_misc) after="prep:many_items" ;;
    12_contract_exchange) after="11_contract prep:ten_pink" ;;
    14_settings) after="13_store" ;;
    33_noads_check)
        after="13_store prep:coins"
        meant="line 16: 'adinterstitial' was still hidden after 15 s"
        ;;
    15_server_down | 32_server_down_ru) server="closed" ;;
    16_server_lost) outage="21" ;;
    17_relaunch_after_lost) after="16_server_lost" ;;
    18_reconnect) after="prep:coins" outage="17" ;;
    19_outdated) server="--newest-version 2" data="store-link" ;;
    20b_relaunch | 44_pending_drop_tabs) after="20a_quit_midroll" ;;
    21a_kill_midroll) kill="1" ;;
    21b_relaunch_after_kill) after="21a_kill_midroll" ;;
    30_lang_*) after="prep:coins" ;;
    36_ads_fail) data="ads-fail" words="video=wait_video" ;;
    40_relaunch_after_tab) after="prep:leave_tab_midroll" ;;
    41_tab_midroll_skip)
        after="prep:leave_tab_midroll 40_relaunch_after_tab"
        meant="line 19: control 'casecard1' is not shown"
        ;;
    42_skip_on_settings)
        after="prep:leave_tab_midroll 40_relaunch_after_tab 41_tab_midroll_skip"
        meant="line 16: control 'skipbttn' is not shown"
        ;;
    43_bundle_again) after="39_bundle_and_tabs" ;;
    esac
    printf '%s|%s|%s|%s|%s|%s|%s\n' "$after" "$server" "$outage" "$kill" "$data" "$meant" "$words"
}

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
    local p=$((20000 + RANDOM % 30000))
    while answers "$p"; do p=$((p + 1)); done
    echo "$p"
}

# Starts caseroll-server for the data folder $1 on port $2 (0: any), extra settings after;
# prints "PID ADDRESS". The store secret is made in the data folder, readable by this user only.
start_server() {
    local data="$1" port="$2"
    shift 2
    if [[ ! -s "$data/store-secret" ]]; then
        (umask 077 && head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$data/store-secret")
    fi
    "$server_bin" --port "$port" --db "$data/server.sqlite" --store-secret-file "$data/store-secret" \
        --log-level info "$@" >>"$data/server.out" 2>>"$data/server.log" &
    local pid=$! address=""
    for _ in $(seq 1 100); do
        address="$(grep -o 'http://[0-9.:]*' "$data/server.out" 2>/dev/null | tail -n 1 || true)"
        if [[ -n "$address" ]] && answers "${address##*:}"; then break; fi
        address=""
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z "$address" ]]; then
        kill "$pid" 2>/dev/null || true
        return 1
    fi
    echo "$pid $address"
}

stop_pid() {
    if [[ -n "${1:-}" ]] && kill -0 "$1" 2>/dev/null; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}

# Starts Prosody for the folder $1 and prints "PID PORT"; a port another run took meanwhile,
# or a start slower than 20 s, is tried again on another port, three times in all.
start_chat() {
    local dir="$1" as_root=0 port pid
    mkdir -p "$dir"
    if [[ $(id -u) -eq 0 ]]; then as_root=1; fi
    for _ in 1 2 3; do
        port="$(free_port)"
        CASEROLL_CHAT_DATA="$dir" CASEROLL_CHAT_PORT="$port" CASEROLL_CHAT_AS_ROOT="$as_root" \
            prosody -F --config "$root/deploy/prosody/caseroll.cfg.lua" >>"$dir/stdout.log" 2>&1 &
        pid=$!
        for _ in $(seq 1 200); do
            answers "$port" && { echo "$pid $port"; return 0; }
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    return 1
}

# The first line that says why a run failed: a screen-check finding or the game's own error.
first_failure() {
    local err="$1"
    grep -m 1 -E '^caseroll: ' "$err" 2>/dev/null || tail -n 1 "$err" 2>/dev/null || true
}

# Waits until the server's log (info level) counts more roll requests than $2, at most a
# minute, then S=$3 seconds more: the strip is rolling from that request on.
after_roll() {
    local log="$1" before="$2"
    for _ in $(seq 1 600); do
        [[ "$(grep -c 'path=/services/fair/roll ' "$log" 2>/dev/null || true)" -gt "$before" ]] && break
        sleep 0.1
    done
    sleep "$3"
}
rolls() { grep -c 'path=/services/fair/roll ' "$1" 2>/dev/null || true; }

# Plays one script in the game: FILE LANG RUNDIR DATA BACKEND CHAT_PORT KILL SERVER_LOG
# [GAME_DATA]; the server and chat server are already up. Writes RUNDIR/{stdout,stderr,rc}.
play() {
    local file="$1" lang="$2" rundir="$3" data="$4" backend="$5" chat_port="$6" kill_at="$7"
    local log="$8" game_data="${9:-}" opts=() before
    before="$(rolls "$log")"
    if [[ -n "$game_data" ]]; then opts=(--data "$game_data"); fi
    mkdir -p "$rundir/shots"
    (
        cd "$rundir"
        XDG_DATA_HOME="$data" exec "$game" --script "$file" --offscreen --check-screens \
            --lang "$(language_name "$lang")" --backend "$backend" --chat-port "$chat_port" \
            "${opts[@]}" >"$rundir/stdout" 2>"$rundir/stderr"
    ) &
    local pid=$!
    # A run that hangs is ended after five minutes and counts as failed.
    (
        for _ in $(seq 1 300); do
            sleep 1
            kill -0 "$pid" 2>/dev/null || exit 0
        done
        kill -KILL "$pid" 2>/dev/null && echo "ran past 300 s" >"$rundir/hung"
    ) &
    local watchdog=$!
    if [[ -n "$kill_at" ]]; then
        after_roll "$log" "$before" "$kill_at"
        if kill -KILL "$pid" 2>/dev/null; then echo killed >"$rundir/killed"; fi
    fi
    local rc=0
    { wait "$pid"; } 2>/dev/null || rc=$?
    wait "$watchdog" 2>/dev/null || true
    echo "$rc" >"$rundir/rc"
}

# Judges one finished run and writes its row: RUNDIR NAME LANG.
judge() {
    local rundir="$1" name="$2" lang="$3" rc verdict="pass" why=""
    rc="$(cat "$rundir/rc" 2>/dev/null || echo 255)"
    if [[ -f "$rundir/killed" && "$rc" == 137 ]]; then rc=0; fi
    if [[ -f "$rundir/hung" ]]; then
        printf '%s\t%s\tfail\t%s\n' "$name" "$lang" "$(cat "$rundir/hung")" >"$rundir/row"
        return
    fi
    if grep -q '^caseroll: screen check' "$rundir/stderr" 2>/dev/null; then
        verdict="fail"
        why="$(grep -m 1 '^caseroll: screen check' "$rundir/stderr")"
    elif [[ "$rc" != 0 ]]; then
        verdict="fail"
        why="exit $rc: $(first_failure "$rundir/stderr")"
        local meant
        IFS='|' read -r _ _ _ _ _ meant _ <<<"$(setup "$name")"
        if [[ -n "$meant" && "$rc" == 1 && "$why" == *"$meant" ]]; then
            verdict="pass"
            why="as meant: $meant"
        fi
    fi
    printf '%s\t%s\t%s\t%s\n' "$name" "$lang" "$verdict" "$why" >"$rundir/row"
}

# Plays SCRIPT in LANG after its set-up, on a fresh account, server and chat server.
job() {
    local name="$1" lang="$2" base="$out/$2/$1"
    rm -rf "$base"
    mkdir -p "$base/data/caseroll"
    local data="$base/data" sdata="$base/data/caseroll"
    local after server
    IFS='|' read -r after server _ <<<"$(setup "$name")"
    local chat chat_port chat_pid="" server_pid="" backend
    if chat="$(start_chat "$base/chat")"; then
        chat_pid="${chat%% *}"
        chat_port="${chat##* }"
    else
        printf '%s\t%s\tfail\tset-up: the chat server did not start\n' "$name" "$lang" >"$base/row"
        return
    fi
    local extra=()
    if [[ "$server" != closed ]]; then read -r -a extra <<<"$server"; fi
    local started
    if ! started="$(start_server "$sdata" 0 "${extra[@]}")"; then
        stop_pid "$chat_pid"
        printf '%s\t%s\tfail\tset-up: the server did not start\n' "$name" "$lang" >"$base/row"
        return
    fi
    server_pid="${started%% *}"
    backend="${started#* }"

    # Runs one step of the chain (a set-up script or the script itself) with its own set-up.
    step() {
        local sname="$1" file="$2" rundir="$3" s_out s_kill s_server s_data s_words
        IFS='|' read -r _ s_server s_out s_kill s_data _ s_words <<<"$(setup "$sname")"
        if [[ -n "$s_words" && "$lang" != en ]]; then
            mkdir -p "$base/scripts"
            python3 -c 'import json, sys
src, dst, words, texts, language = sys.argv[1:6]
word, key = words.split("=", 1)
text = json.load(open(texts))[key][language]
lines = open(src, encoding="utf-8").read().split("\n")
for i, line in enumerate(lines):
    parts = line.split(" ", 2)
    if len(parts) == 3 and parts[0] == "wait-text" and parts[2].strip("\"") == word:
        lines[i] = " ".join(parts[:2]) + " \"" + text + "\""
open(dst, "w", encoding="utf-8").write("\n".join(lines))' "$file" "$base/scripts/$sname.txt" \
                "$s_words" "$root/data/texts/messages.json" "$(language_name "$lang")"
            file="$base/scripts/$sname.txt"
        fi
        local game_data=""
        if [[ -n "$s_data" ]]; then
            game_data="$base/game-data"
            rm -rf "$game_data"
            cp -r "$root/data" "$game_data"
            # The store page is a loopback address nothing answers on: Update follows it and
            # nothing opens.
            python3 -c 'import json, sys
path, what = sys.argv[1], sys.argv[2]
s = json.load(open(path))
if what == "store-link":
    s["links"]["store"] = "http://127.0.0.1:9/caseroll-store"
elif what == "ads-fail":
    for k in ("bannerFails", "interstitialFails", "videoFails"):
        s["houseAds"][k] = True
json.dump(s, open(path, "w"), indent=2)' "$game_data/settings.json" "$s_data"
        fi
        local s_backend="$backend"
        if [[ "$s_server" == closed ]]; then s_backend="http://127.0.0.1:$(free_port)"; fi
        if [[ -n "$s_out" ]]; then
            local port="${backend##*:}" before
            before="$(rolls "$sdata/server.log")"
            (
                after_roll "$sdata/server.log" "$before" 0.5
                kill "$server_pid" 2>/dev/null
                sleep "$s_out"
                start_server "$sdata" "$port" "${extra[@]}" >"$rundir/restarted" || true
            ) &
            local timer=$!
            play "$file" "$lang" "$rundir" "$data" "$s_backend" "$chat_port" "$s_kill" \
                "$sdata/server.log" "$game_data"
            wait "$timer" 2>/dev/null || true
            local restarted
            restarted="$(cat "$rundir/restarted" 2>/dev/null || true)"
            server_pid="${restarted%% *}"
        else
            play "$file" "$lang" "$rundir" "$data" "$s_backend" "$chat_port" "$s_kill" \
                "$sdata/server.log" "$game_data"
        fi
    }

    local ok=1 a
    for a in $after; do
        local file
        if [[ "$a" == prep:* ]]; then file="$prep_dir/${a#prep:}.txt"; else file="$scripts_dir/$a.txt"; fi
        step "$a" "$file" "$base/before-$a"
        judge "$base/before-$a" "$a" "$lang"
        if [[ "$(cut -f3 "$base/before-$a/row")" != pass ]]; then
            printf '%s\t%s\tfail\tset-up %s failed: %s\n' "$name" "$lang" "$a" \
                "$(cut -f4 "$base/before-$a/row")" >"$base/row"
            ok=0
            break
        fi
    done
    if [[ $ok == 1 ]]; then
        step "$name" "$scripts_dir/$name.txt" "$base/run"
        judge "$base/run" "$name" "$lang"
        cp "$base/run/row" "$base/row"
    fi
    stop_pid "$server_pid"
    stop_pid "$chat_pid"
}

# The three chat players share one chat server and one game server, and play at once; the
# first is in the room before the others come.
chat_job() {
    local lang="$1" base="$out/$1/22_chat" names=(22_chat_a 22_chat_b 22_chat_c)
    rm -rf "$base"
    mkdir -p "$base/server"
    local chat chat_port chat_pid started n pids=()
    if chat="$(start_chat "$base/chat")"; then
        chat_pid="${chat%% *}"
        chat_port="${chat##* }"
    else
        for n in "${names[@]}"; do
            mkdir -p "$out/$lang/$n"
            printf '%s\t%s\tfail\tset-up: the chat server did not start\n' "$n" "$lang" >"$out/$lang/$n/row"
        done
        return
    fi
    started="$(start_server "$base/server" 0)" || started=""
    for n in "${names[@]}"; do
        rm -rf "$out/$lang/$n"
        mkdir -p "$out/$lang/$n/data/caseroll"
        if [[ -z "$started" ]]; then
            printf '%s\t%s\tfail\tset-up: the server did not start\n' "$n" "$lang" >"$out/$lang/$n/row"
            continue
        fi
        play "$scripts_dir/$n.txt" "$lang" "$out/$lang/$n/run" "$out/$lang/$n/data" \
            "${started#* }" "$chat_port" "" "$base/server/server.log" &
        pids+=($!)
        if [[ $n == 22_chat_a ]]; then sleep 3; fi
    done
    for p in "${pids[@]}"; do wait "$p" || true; done
    if [[ -n "$started" ]]; then
        for n in "${names[@]}"; do
            judge "$out/$lang/$n/run" "$n" "$lang"
            cp "$out/$lang/$n/run/row" "$out/$lang/$n/row"
        done
    fi
    stop_pid "${started%% *}"
    stop_pid "$chat_pid"
}

# The runs: every script in every language; 30_lang_XX in its own language only (each is the
# template for one), and the template itself is no scene.
all=()
if [[ ${#chosen[@]} -eq 0 ]]; then
    for f in "$scripts_dir"/*.txt; do
        n="$(basename "$f" .txt)"
        [[ "$n" == lang_template ]] && continue
        all+=("$n")
    done
else
    for n in "${chosen[@]}"; do
        n="${n%.txt}"
        if [[ ! -f "$scripts_dir/$n.txt" ]]; then echo "replay: no $scripts_dir/$n.txt" >&2; exit 2; fi
        all+=("$n")
    done
fi
runs=()
for lang in "${lang_list[@]}"; do
    chat_done=0
    for n in "${all[@]}"; do
        if [[ "$n" == 30_lang_* && "$n" != "30_lang_$lang" ]]; then continue; fi
        if [[ "$n" == 22_chat_* ]]; then
            [[ $chat_done == 1 ]] && continue
            chat_done=1
            runs+=("chat $lang")
        else
            runs+=("$n $lang")
        fi
    done
done

children=()
cleanup() {
    for p in "${children[@]}"; do kill "$p" 2>/dev/null || true; done
    if [[ $keep == 0 ]]; then rm -rf "$out"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

running=0
for r in "${runs[@]}"; do
    read -r n lang <<<"$r"
    if [[ $running -ge $jobs ]]; then
        wait -n || true
        running=$((running - 1))
    fi
    if [[ "$n" == chat ]]; then chat_job "$lang" & else job "$n" "$lang" & fi
    children+=($!)
    running=$((running + 1))
done
wait || true

table="$out/table.tsv"
: >"$table"
failed=0
for r in "${runs[@]}"; do
    read -r n lang <<<"$r"
    names=("$n")
    if [[ "$n" == chat ]]; then names=(22_chat_a 22_chat_b 22_chat_c); fi
    for m in "${names[@]}"; do
        if [[ -f "$out/$lang/$m/row" ]]; then
            cat "$out/$lang/$m/row" >>"$table"
        else
            printf '%s\t%s\tfail\tthe run left no result\n' "$m" "$lang" >>"$table"
        fi
    done
done
failed="$(awk -F'\t' '$3 != "pass"' "$table" | wc -l)"
total="$(wc -l <"$table")"
{
    printf '%-26s %-4s %-5s %s\n' script lang result "first failure"
    awk -F'\t' '{ printf "%-26s %-4s %-5s %s\n", $1, $2, $3, $4 }' "$table"
    echo "$((total - failed)) of $total runs passed"
} | tee "$out/table.txt"
if [[ $keep == 1 ]]; then echo "runs, screenshots and the table are in $out"; fi
[[ "$failed" == 0 ]]
