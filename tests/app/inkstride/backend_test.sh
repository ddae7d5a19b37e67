#!/usr/bin/env bash
# The game against a local gm-dev-server: the handshake completes, the log shows the player id
# and never the secret key.
set -euo pipefail
game="$1"
server="$2"
tmp="$(mktemp -d)"
secret="test-secret-$RANDOM$RANDOM"
spid=""
cleanup() { [ -n "$spid" ] && kill "$spid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
# shellcheck source=../../support/gm_dev_server.sh
source "$(dirname "$0")/../../support/gm_dev_server.sh"

start_server
"$game" --headless --frames 600 --config "$tmp/config.json" --data-dir "$tmp/data" > "$tmp/game.log" 2>&1 \
  || fail "game exited with $?: $(tail -5 "$tmp/game.log")"
grep -q "GM status: Initialized" "$tmp/game.log" || fail "no Initialized status: $(cat "$tmp/game.log")"
grep -q "GM player id: [0-9]" "$tmp/game.log" || fail "no player id in the log"
if grep -q "$secret" "$tmp/game.log"; then fail "the secret key reached the log"; fi
echo "1 passed, 0 failed"
