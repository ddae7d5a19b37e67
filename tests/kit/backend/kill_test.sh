#!/usr/bin/env bash
# The game plays under autoplay while gm-dev-server answers progress and session reports with
# bodies that are not JSON, and is killed with SIGKILL. Two later runs against a healthy server
# deliver every finished level and every banked second exactly once. Then the same with progress
# answered after the client's time-out.
#   kill_test.sh <inkstride> <gm-dev-server>
set -euo pipefail
game="$1"
server="$2"
# shellcheck source=../../support/gm_dev_server.sh
source "$(dirname "$0")/../../support/gm_dev_server.sh"

# Autoplay with the given seed until INKSTRIDE_KILL_AFTER seconds have passed, then SIGKILL.
play_and_kill() {
  "$game" --headless --fast --autoplay --levels 100000 --seed "$1" --config "$tmp/config.json" --data-dir "$tmp/data" \
    > "$2" 2>&1 &
  gpid=$!
  sleep "${INKSTRIDE_KILL_AFTER:-12}"
  kill -0 "$gpid" 2>/dev/null || fail "the game ended before the kill: $(tail -5 "$2")"
  kill -9 "$gpid"
  wait "$gpid" 2>/dev/null || true
  gpid=""
}
# What the device holds for the backend: finished attempts and banked seconds.
held() {
  python3 - "$tmp/data/prefs.sqlite3" <<'PY'
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
values = dict(db.execute("SELECT key, value FROM prefs"))
records = json.loads(values["gmPlayerProgressBatch"])["records"] if "gmPlayerProgressBatch" in values else []
records += [json.loads(v) for k, v in values.items() if k.startswith("gmPlayerProgress.")]
attempts = sum(r["stepCount"] for r in records)
seconds = int(values.get("gmSessionDuration", 0) or 0)
pending = json.loads(values.get("gmSentImpressionData", "{}") or "{}")
seconds += sum(e["d"] for e in pending.get("impressionDataList", []))
print(attempts, seconds, len(values.get("gmUpdatedSessionDataKeys", "") or ""))
PY
}
# What the server holds for the one player: attempts, seconds, entries, confirmed entries.
served() {
  INKSTRIDE_GM_SECRET_KEY="$secret" "$server" --data-dir "$tmp/server" --report | python3 -c '
import json, sys
players = json.load(sys.stdin)["players"]
assert len(players) == 1, players
p = players[0]
s = p["sessions"]
print(sum(r["stepCount"] for r in p["progress"]["records"]), s["seconds"], s["entries"], s["confirmed"])'
}

# 1. Autoplay against a backend whose progress and session answers are not JSON; SIGKILL.
start_server --malformed --fault-path /updatePlayerProgress --fault-path /updateSessionData
play_and_kill 7 "$tmp/game1.log"
stop_server
read -r attempts seconds _ <<< "$(held)"
echo "killed run held $attempts finished attempts and $seconds seconds"
[ "$attempts" -ge 2 ] || fail "too few finished levels before the kill ($attempts)"
[ "$seconds" -ge 30 ] || fail "too few banked seconds before the kill ($seconds)"
read -r got_attempts got_seconds _ _ <<< "$(served)"
[ "$got_attempts" -eq 0 ] && [ "$got_seconds" -eq 0 ] || fail "the faulty server stored something"

# 2. and 3. Healthy server, no autoplay (nothing new is finished in 10 s): the held records
# arrive, and a second run sends nothing of them again. Each run's own play time is banked at
# its quit and goes out with the next run.
start_server
carried=0
for run in 2 3; do
  "$game" --headless --frames 600 --config "$tmp/config.json" --data-dir "$tmp/data" > "$tmp/game$run.log" 2>&1 \
    || fail "run $run exited with $?: $(tail -5 "$tmp/game$run.log")"
  read -r got_attempts got_seconds entries confirmed <<< "$(served)"
  echo "after run $run the server holds $got_attempts attempts, $got_seconds seconds, $entries entries ($confirmed confirmed)"
  [ "$got_attempts" -eq "$attempts" ] || fail "run $run: $got_attempts attempts at the server, $attempts finished"
  [ "$got_seconds" -eq "$((seconds + carried))" ] \
    || fail "run $run: $got_seconds seconds at the server, $((seconds + carried)) banked"
  [ "$entries" -eq "$confirmed" ] || fail "run $run: $entries entries but $confirmed confirmed"
  read -r left_attempts left_seconds left_keys <<< "$(held)"
  [ "$left_attempts" -eq 0 ] && [ "$left_seconds" -ge 1 ] && [ "$left_seconds" -le 60 ] && [ "$left_keys" -eq 0 ] \
    || fail "run $run left $left_attempts attempts, $left_seconds seconds (its own ~10), keys $left_keys on the device"
  carried=$((carried + left_seconds))
done

# 4. Progress answered 1.5 s late against a 1 s time-out: every answer is lost, every batch is
# sent again, and the game is killed while sends are in flight. Then a healthy server: each
# finished attempt is stored exactly once.
rm -rf "$tmp/data" "$tmp/server"
start_server --delay-ms 1500 --fault-path /updatePlayerProgress
sed -i 's/}$/, "progressTimeout": 1}/' "$tmp/config.json"
play_and_kill 8 "$tmp/game4.log"
stop_server
read -r attempts _ _ <<< "$(held)"
read -r stored _ _ _ <<< "$(served)"
echo "killed run held $attempts finished attempts; the late server already stored $stored"
[ "$attempts" -ge 2 ] || fail "too few finished levels before the kill ($attempts)"
[ "$stored" -ge 1 ] || fail "no batch reached the late server"
[ "$stored" -le "$attempts" ] || fail "the late server stored $stored attempts of $attempts finished"
start_server
"$game" --headless --frames 600 --config "$tmp/config.json" --data-dir "$tmp/data" > "$tmp/game5.log" 2>&1 \
  || fail "run 5 exited with $?: $(tail -5 "$tmp/game5.log")"
read -r got_attempts _ _ _ <<< "$(served)"
echo "after run 5 the server holds $got_attempts attempts"
[ "$got_attempts" -eq "$attempts" ] || fail "run 5: $got_attempts attempts at the server, $attempts finished"
read -r left_attempts _ _ <<< "$(held)"
[ "$left_attempts" -eq 0 ] || fail "run 5 left $left_attempts attempts on the device"

if grep -q "$secret" "$tmp"/game*.log "$tmp"/data/inkstride.log; then fail "the secret key reached a log"; fi
echo "2 passed, 0 failed"
