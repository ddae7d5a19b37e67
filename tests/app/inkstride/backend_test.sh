#!/usr/bin/env bash
# The game against a local gm-dev-server: the handshake completes, the log shows the player id
# and never the secret key.
set -euo pipefail
game="$1"
server="$2"
# shellcheck source=../../support/gm_dev_server.sh
source "$(dirname "$0")/../../support/gm_dev_server.sh"

start_server
"$game" --headless --frames 600 --config "$tmp/config.json" --data-dir "$tmp/data" > "$tmp/console.txt" 2>&1 \
  || fail "game exited with $?: $(tail -5 "$tmp/console.txt")"
log="$tmp/data/inkstride.log"
[ -f "$log" ] || fail "no inkstride.log in the data folder"
grep -q "GM status: Initialized" "$log" || fail "no Initialized status: $(cat "$log")"
grep -q "GM player id: [0-9]" "$log" || fail "no player id in the log"
if grep -q "$secret" "$log" "$tmp/console.txt"; then fail "the secret key reached the log"; fi
echo "1 passed, 0 failed"
