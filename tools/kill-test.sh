#!/usr/bin/env bash
# Kills caseroll-server at random moments under 20 saving clients, ROUNDS times (default 30),
# and checks after every restart that each acknowledged save is stored and that the SQLite
# file passes integrity_check; then kills it as often again under 8 clients saving store orders,
# and checks that every order a stored record grants is consumed once and no other.
# Run from the repository after a build: tools/kill-test.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${BUILD_DIR:-build}"
CASEROLL_KILL_ROUNDS="${1:-30}" exec "$build/tests/server/caseroll_server_tests" \
    --gtest_filter='KillTest.*'
