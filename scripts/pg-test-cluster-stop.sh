#!/usr/bin/env bash
# Stops a cluster made by scripts/pg-test-cluster.sh and removes its folder. Takes the URL
# that script printed, or reads it from CASEROLL_TEST_PG.
set -euo pipefail
bin="${PG_BIN:-/usr/lib/postgresql/15/bin}"
url="${1:-${CASEROLL_TEST_PG:-}}"
dir="$(printf '%s\n' "$url" | sed -n 's/.*[?&]host=\([^&]*\).*/\1/p')"
case "$dir" in
    /tmp/caseroll-pg.*) ;;
    *) echo "not a cluster made by pg-test-cluster.sh: $url" >&2; exit 1 ;;
esac
if [ -d "$dir/data" ]; then
    if [ "$(id -u)" -eq 0 ]; then
        su postgres -s /bin/sh -c "'$bin/pg_ctl' -D '$dir/data' -m fast -w stop" >/dev/null
    else
        "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    fi
fi
rm -rf "$dir"
