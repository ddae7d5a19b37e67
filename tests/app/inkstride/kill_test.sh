#!/usr/bin/env bash
# Autoplay runs on one data folder, each killed with SIGKILL at a random moment. After every kill
# the store holds at least the level and the balance that the last finished level (the last
# GameEnded in the traces so far) moved them to, and the progress tracker's level counter is not
# ahead of the stored level.
#   kill_test.sh <inkstride> [kills]
set -euo pipefail
game="$1"
kills="${2:-8}"
# shellcheck source=../../support/shell_test.sh
source "$(dirname "$0")/../../support/shell_test.sh"

# Prints "level coins" of the last GameEnded in the trace, or nothing.
last_ended() {
  python3 - "$1" <<'PY'
import json, sys
last = None
for line in open(sys.argv[1]):
    try:
        event = json.loads(line)
    except ValueError:
        continue  # a line cut by the kill
    if event.get("event") == "GameEnded":
        last = event
if last:
    print(last["playerLevel"], last["coins"])
PY
}
# Prints "level coins counter" as the store holds them.
held() {
  python3 - "$tmp/data/prefs.sqlite3" <<'PY'
import sqlite3, sys
values = dict(sqlite3.connect(sys.argv[1]).execute("SELECT key, value FROM prefs"))
print(values.get("PlayerLevel", 1), values.get("CurrencyAmount", 0), values.get("gmProgressLevel", 1))
PY
}

floor_level=1
floor_coins=0
ended_runs=0
for run in $(seq 1 "$kills"); do
  "$game" --headless --fast --autoplay --offline --seed "$run" --data-dir "$tmp/data" \
    --trace "$tmp/trace$run.jsonl" > "$tmp/game$run.log" 2>&1 &
  gpid=$!
  # A random moment between about one and eight levels of play on an idle machine.
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 0.6 + (r % 200) / 100 }')"
  kill -0 "$gpid" 2>/dev/null || fail "run $run ended before the kill: $(tail -5 "$tmp/game$run.log")"
  kill -9 "$gpid"
  wait "$gpid" 2>/dev/null || true
  gpid=""

  read -r ended_level ended_coins <<< "$(last_ended "$tmp/trace$run.jsonl")" || true
  if [ -n "${ended_level:-}" ]; then
    floor_level="$ended_level"
    floor_coins="$ended_coins"
    ended_runs=$((ended_runs + 1))
  fi
  read -r level coins counter <<< "$(held)"
  echo "kill $run: store holds level $level, $coins coins, counter $counter (last level end: level $floor_level, $floor_coins coins)"
  [ "$level" -ge "$floor_level" ] || fail "kill $run rolled the level back to $level (the last level end made it $floor_level)"
  [ "$coins" -ge "$floor_coins" ] || fail "kill $run rolled the coins back to $coins (the last level end made them $floor_coins)"
  [ "$counter" -le "$level" ] || fail "kill $run left the progress counter at $counter, ahead of level $level"
  if grep -q "PlayerStats: \"" "$tmp/game$run.log"; then fail "run $run found a stored value it could not use"; fi
done
[ "$ended_runs" -ge 2 ] || fail "only $ended_runs runs finished a level before their kill"
echo "1 passed, 0 failed"
