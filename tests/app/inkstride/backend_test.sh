#!/usr/bin/env bash
# The game against a local gm-dev-server: the handshake completes, the log shows the player id
# and never the secret key.
set -euo pipefail
game="$1"
server="$2"
tmp="$(mktemp -d)"
secret="test-secret-$RANDOM$RANDOM"
cleanup() { [ -n "${spid:-}" ] && kill "$spid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

INKSTRIDE_GM_SECRET_KEY="$secret" "$server" --port 0 --data-dir "$tmp/server" --quiet > "$tmp/server.log" 2>&1 &
spid=$!
for _ in $(seq 100); do
  grep -q "listening on" "$tmp/server.log" && break
  sleep 0.05
done
url="$(sed -n 's/.*listening on \(https:[^ ]*\).*/\1/p' "$tmp/server.log" | head -1)"
[ -n "$url" ] || fail "server did not start: $(cat "$tmp/server.log")"

cat > "$tmp/config.json" <<JSON
{"trackerUrl": "$url", "caBundle": "$tmp/server/cert.pem", "secretKey": "$secret"}
JSON
"$game" --headless --frames 600 --config "$tmp/config.json" --data-dir "$tmp/data" > "$tmp/game.log" 2>&1 \
  || fail "game exited with $?: $(tail -5 "$tmp/game.log")"
grep -q "GM status: Initialized" "$tmp/game.log" || fail "no Initialized status: $(cat "$tmp/game.log")"
grep -q "GM player id: [0-9]" "$tmp/game.log" || fail "no player id in the log"
if grep -q "$secret" "$tmp/game.log"; then fail "the secret key reached the log"; fi
echo "1 passed, 0 failed"
