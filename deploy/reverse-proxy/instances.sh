#!/usr/bin/env bash
# Starts two caseroll-server instances on one PostgreSQL database, for nginx.conf beside this
# file: deploy/reverse-proxy/instances.sh postgresql://caseroll@dbhost/caseroll
# Both sign receipts with one key, so an order bought through one is honoured by the other.
set -euo pipefail
url="${1:?usage: instances.sh POSTGRESQL_URL [STORE_SECRET_FILE]}"
secret="${2:-/etc/caseroll/store-secret}"
bin="${CASEROLL_SERVER:-build/server/caseroll-server}"
pids=()
for port in 8481 8482; do
    "$bin" --db "$url" --port "$port" --store-secret-file "$secret" \
        --max-connections-per-address 100000 --body-share 512M --log-requests-per-second 50 \
        2>>"caseroll-$port.log" &
    pids+=("$!")
done
trap 'kill "${pids[@]}" 2>/dev/null' INT TERM EXIT
wait
