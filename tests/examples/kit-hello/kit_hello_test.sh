#!/usr/bin/env bash
# kit-hello against a local gm-dev-server: two launches count 1 then 2, the panel and the popup
# open, both handshakes reach the server as one player, the secret never reaches a log; without
# a server the run fails instead of claiming a handshake. The example needs no game code.
set -euo pipefail
hello="$1"
server="$2"
sources="$3"
# shellcheck source=../../support/gm_dev_server.sh
source "$(dirname "$0")/../../support/gm_dev_server.sh"

if grep -rn '#include "game/\|#include "app/' "$sources"; then fail "the example includes game or app code"; fi

launch() {  # launch N [flags...]: one run that must end after the handshake, counting launch N
  local n="$1" log="$tmp/run$1.log"
  shift
  "$hello" --headless --quit-after-handshake --frames 1200 --config "$tmp/config.json" --data-dir "$tmp/data" "$@" \
    > "$log" 2>&1 || fail "run $n exited with $?: $(tail -5 "$log")"
  for line in "kit-hello: launch $n" "GM status: Initialized" "kit-hello: panel opened: MainMenuPanel" \
              "kit-hello: popup opened: HelloPopup"; do
    grep -qx "\[log\] $line" "$log" || fail "run $n did not log \"$line\": $(cat "$log")"
  done
  if grep -q "$secret" "$log"; then fail "the secret key reached the log of run $n"; fi
}

start_server
launch 1
# The second run with every kit logger on: the secret must stay out of those lines too.
launch 2 --verbose
grep -q "\[ZepGm\]" "$tmp/run2.log" || fail "--verbose did not turn the kit's loggers on"
player="$(sed -n 's/^\[log\] GM player id: \([0-9]*\)$/\1/p' "$tmp/run2.log")"
[ -n "$player" ] || fail "no player id in the second run's log"
grep -q "GM player id: $player\$" "$tmp/run1.log" || fail "the two runs were different players"
stop_server
if grep -q "$secret" "$tmp/server.log"; then fail "the secret key reached the server's log"; fi

"$server" --data-dir "$tmp/server" --report > "$tmp/report.json" || fail "--report failed"
python3 - "$tmp/report.json" "$player" <<'PY' || fail "the server's report does not show the player: $(cat "$tmp/report.json")"
import json, sys
players = json.load(open(sys.argv[1]))["players"]
assert [p["playerId"] for p in players] == [int(sys.argv[2])], players
assert players[0]["handshakes"] == 2, players[0]
PY

# No server: the run counts its launch and opens the panel from the stored settings, but stops at
# the frame limit and says there was no handshake.
set +e
"$hello" --headless --quit-after-handshake --frames 30 --config "$tmp/config.json" --data-dir "$tmp/data" > "$tmp/down.log" 2>&1
code=$?
set -e
[ "$code" -eq 3 ] || fail "without a server the run exited with $code, not 3: $(cat "$tmp/down.log")"
grep -qx "\[log\] kit-hello: launch 3" "$tmp/down.log" || fail "the third launch was not counted"
grep -q "without a handshake" "$tmp/down.log" || fail "no line about the missing handshake"
if grep -q "GM status: Initialized" "$tmp/down.log"; then fail "a handshake without a server"; fi
echo "1 passed, 0 failed"
