#!/usr/bin/env bash
# Creates and starts a throwaway PostgreSQL cluster for the server tests and benchmark, and
# prints its URL as the last line (use it as CASEROLL_TEST_PG). It listens only on a unix
# socket inside its own temporary folder, with trust authentication for that socket.
# Stop and remove it with scripts/pg-test-cluster-stop.sh URL.
set -euo pipefail
bin="${PG_BIN:-/usr/lib/postgresql/15/bin}"
dir="$(mktemp -d /tmp/caseroll-pg.XXXXXX)"
# The port only names the socket file inside $dir, so any number is free there.
port=$((20000 + RANDOM % 30000))

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        su postgres -s /bin/sh -c "$*"
    else
        sh -c "$*"
    fi
}

if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir"
fi
chmod 700 "$dir"
as_owner "'$bin/initdb' -D '$dir/data' -U caseroll -A trust -E UTF8 --no-locale >'$dir/initdb.log' 2>&1"
as_owner "'$bin/pg_ctl' -D '$dir/data' -l '$dir/server.log' -w -o \"-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c max_connections=300\" start >/dev/null"
as_owner "'$bin/createdb' -h '$dir' -p $port -U caseroll caseroll"
echo "postgresql:///caseroll?host=$dir&port=$port&user=caseroll"
