#!/usr/bin/env bash
# Installs what is missing, builds, and opens the game's window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
dir="$("$root/scripts/build.sh" | tail -n 1)"
exec "$dir/caseroll" "$@"
