# shellcheck shell=bash
# Shell helpers for tests that run the game against a local gm-dev-server. Source it after
# `set -euo pipefail` and setting $server (the gm-dev-server program); it sources shell_test.sh
# ($tmp, fail, the clean-up of $gpid and $spid) and sets $secret, the game's key for this run.
#   start_server [gm-dev-server flags...]  starts it on a free port; sets $spid, $url and writes
#                                          $tmp/config.json pointing the game at it
#   stop_server

# shellcheck source=tests/support/shell_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/shell_test.sh"
secret="$(basename "$0" .sh)-$RANDOM$RANDOM"

start_server() {
  : > "$tmp/server.log"
  INKSTRIDE_GM_SECRET_KEY="$secret" "$server" --port 0 --data-dir "$tmp/server" --quiet "$@" > "$tmp/server.log" 2>&1 &
  spid=$!
  for _ in $(seq 200); do
    grep -q "listening on" "$tmp/server.log" && break
    sleep 0.05
  done
  url="$(sed -n 's/.*listening on \(https:[^ ]*\).*/\1/p' "$tmp/server.log" | head -1)"
  [ -n "$url" ] || fail "server did not start: $(cat "$tmp/server.log")"
  cat > "$tmp/config.json" <<JSON
{"trackerUrl": "$url", "caBundle": "$tmp/server/cert.pem", "secretKey": "$secret"}
JSON
}

stop_server() { kill "$spid"; wait "$spid" 2>/dev/null || true; spid=""; }
