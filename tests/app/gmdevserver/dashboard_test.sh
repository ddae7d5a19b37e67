#!/usr/bin/env bash
# The dashboard in a real browser: the game plays three levels against gm-dev-server, headless
# Chromium renders the dashboard, and its totals and level funnel must show what --report holds.
# Without the token the page and the API answer 401; a player whose every field holds markup and
# quotes is shown as text and runs nothing.
#   dashboard_test.sh <inkstride> <gm-dev-server>
# DASHBOARD_SCREENSHOT=<png> keeps the screenshot (docs/dashboard.png is made this way).
set -euo pipefail
game="$1"
server="$2"
# shellcheck source=../../support/gm_dev_server.sh
source "$(dirname "$0")/../../support/gm_dev_server.sh"

command -v chromium > /dev/null || fail "chromium is not installed (scripts/install-deps installs it)"

browser() {
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --ignore-certificate-errors --hide-scrollbars
    --user-data-dir="$tmp/profile-$RANDOM$RANDOM" --virtual-time-budget=8000)
  # Chromium's sandbox cannot run as root.
  [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
  timeout 90 chromium "${flags[@]}" "$@" 2>> "$tmp/chromium.log"
}

status_of() { curl -s -o /dev/null -w '%{http_code}' --cacert "$tmp/server/cert.pem" "$@"; }

start_server
dashboard="$(sed -n 's/.*dashboard \(https:[^ ]*\).*/\1/p' "$tmp/server.log" | head -1)"
[ -n "$dashboard" ] || fail "no dashboard address at start-up: $(cat "$tmp/server.log")"
base="${url%/tracker}"
token="${dashboard#*token=}"

for path in /dashboard /dashboard/api/totals /dashboard/api/players/1 "/dashboard?token=wrong$token"; do
  [ "$(status_of "$base$path")" = 401 ] || fail "$path without the token was not refused with 401"
done
[ "$(status_of -H "Authorization: Bearer $token" "$base/dashboard/api/funnel")" = 200 ] \
  || fail "the API refused its token"

"$game" --headless --fast --autoplay --levels 3 --seed 1 --config "$tmp/config.json" --data-dir "$tmp/data" \
  > "$tmp/game.log" 2>&1 || fail "game exited with $?: $(tail -5 "$tmp/game.log")"
[ "$(grep -c '^Level ' "$tmp/game.log")" = 3 ] || fail "the game did not play three levels: $(grep '^Level ' "$tmp/game.log")"
played="$(sed -n 's/^Level \([0-9]*\) .*/\1/p' "$tmp/game.log" | sort -un | tr '\n' ' ')"
# The last level's record is still on the device when the game quits; a later start sends it.
# 300 fast frames can pass before the server has answered on a loaded machine, and the record then
# waits for the start after: the game is started again until the server holds every level played.
reported_levels() {
  "$server" --data-dir "$tmp/server" --report | python3 -c '
import json, re, sys
levels = {int(m.group(1)) for p in json.load(sys.stdin)["players"] for r in p["progress"]["records"]
          if (m := re.fullmatch(r"L(\d+)", r["stepName"]))}
print(" ".join(str(level) for level in sorted(levels)), end=" ")'
}
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  "$game" --headless --fast --frames 300 --config "$tmp/config.json" --data-dir "$tmp/data" > "$tmp/game2.log" 2>&1 \
    || fail "start $attempt after the levels exited with $?: $(tail -5 "$tmp/game2.log")"
  [ "$(reported_levels)" = "$played" ] && break
done

browser --window-size=1280,1500 --screenshot="$tmp/dashboard.png" "$dashboard"
[ -s "$tmp/dashboard.png" ] || fail "no screenshot: $(tail -5 "$tmp/chromium.log")"
if [ -n "${DASHBOARD_SCREENSHOT:-}" ]; then cp "$tmp/dashboard.png" "$DASHBOARD_SCREENSHOT"; fi

# A hostile client: markup and quotes in every field it sends.
evil='<script>document.title="pwned"</script>"><img src=x onerror="document.title=1">'"'"'&amp;'
post() {
  local path="$1"; shift
  local args=(--data-urlencode "clientApiVersion=1.2" --data-urlencode "secretKey=$secret" --data-urlencode "gameId=1001")
  for field in "$@"; do args+=(--data-urlencode "$field"); done
  curl -s --cacert "$tmp/server/cert.pem" "${args[@]}" "$url$path"
}
evilId="$(post /initialize "platform=2" "environment=3" "deviceId=$evil" "userAge=0" "lang=$evil" \
  "deviceModel=$evil" "deviceOs=$evil" "clientVersion=1.0" "advertiserId=$evil" \
  | python3 -c 'import json, sys; print(json.load(sys.stdin)["playerId"])')"
evilProgress="$(python3 -c 'import json, sys; print(json.dumps([{"stepName": sys.argv[1], "stepCount": 1, "stepDuration": 5, "status": 0}]))' "$evil")"
post /updatePlayerProgress "playerId=$evilId" "progress=$evilProgress" > /dev/null
post /payment "playerId=$evilId" "isSubscription=0" "receipt=$evil" "currency=$evil" "userInitiated=1" > /dev/null
post /updatePlayerPushAttributes "playerId=$evilId" "pushToken=$evil" > /dev/null

"$server" --data-dir "$tmp/server" --report > "$tmp/report.json" || fail "--report failed"
browser --dump-dom "$dashboard#player=$evilId" > "$tmp/dashboard.html"
browser --dump-dom "$base/dashboard" > "$tmp/refused.html"

python3 - "$tmp/report.json" "$tmp/dashboard.html" "$tmp/refused.html" "$evil" "$evilId" "$played" <<'PY'
import json, re, sys
from html.parser import HTMLParser

report = json.load(open(sys.argv[1]))
evil, evil_id = sys.argv[4], int(sys.argv[5])

class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.tags, self.totals, self.funnel, self.texts, self.title = [], {}, {}, [], ""
        self._row, self._cell, self._in_title = None, None, False
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.tags.append((tag, attrs))
        if "data-total" in attrs:
            self.totals[attrs["data-total"]] = int(attrs["data-value"])
        if tag == "tr" and "data-level" in attrs:
            self._row = self.funnel.setdefault(int(attrs["data-level"]), [])
        if tag == "td" and self._row is not None:
            self._cell = ""
        self._in_title = tag == "title"
    def handle_endtag(self, tag):
        if tag == "td" and self._cell is not None:
            self._row.append(self._cell)
            self._cell = None
        if tag == "tr":
            self._row = None
        self._in_title = False
    def handle_data(self, data):
        self.texts.append(data)
        if self._cell is not None:
            self._cell += data
        if self._in_title:
            self.title += data

def parse(path):
    page = Page()
    page.feed(open(path).read())
    return page

failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

page = parse(sys.argv[2])
players = report["players"]
check(page.totals.get("players") == len(players), f"players {page.totals.get('players')} != {len(players)}")
seconds = sum(p["sessions"]["seconds"] + p["sessions"]["legacySeconds"] for p in players)
check(page.totals.get("playSeconds") == seconds, f"play time {page.totals.get('playSeconds')} != {seconds}")
payments = sum(len(p["payments"]) for p in players)
check(page.totals.get("payments") == payments, f"payments {page.totals.get('payments')} != {payments}")
records = sum(p["progress"]["count"] for p in players)
check(page.totals.get("progressRecords") == records, f"progress records {page.totals.get('progressRecords')} != {records}")

levels = {}
for player in players:
    for record in player["progress"]["records"]:
        match = re.fullmatch(r"L(\d+)", record["stepName"])
        if not match:
            continue
        level = levels.setdefault(int(match.group(1)), {"players": set(), "attempts": 0, "losses": 0})
        level["players"].add(player["playerId"])
        level["attempts"] += record["stepCount"]
        level["losses"] += record["stepCount"] if record["status"] == 0 else 0
played = sorted(int(level) for level in sys.argv[6].split())
check(sorted(levels) == played, f"the report holds levels {sorted(levels)}, the game played {played}")
check(sorted(page.funnel) == sorted(levels), f"funnel levels {sorted(page.funnel)} != {sorted(levels)}")
for number, level in levels.items():
    row = page.funnel.get(number, [])
    expected = [f"Level {number}", str(len(level["players"])), str(level["attempts"]),
                str(level["attempts"] - level["losses"]), str(level["losses"])]
    check(row[:5] == expected, f"funnel row {row[:5]} != {expected}")

# The hostile texts are text: shown whole, never turned into elements, never run.
check(page.title == "gm-dev-server dashboard", f"the title was changed to {page.title!r}")
check(not any(tag == "img" for tag, _ in page.tags), "an <img> from the store became an element")
scripts = [attrs.get("src") for tag, attrs in page.tags if tag == "script"]
check(scripts == ["/dashboard/chart.js", "/dashboard/dashboard.js"], f"scripts on the page: {scripts}")
check(sum(evil in text for text in page.texts) >= 8, "the hostile texts are not shown as text")
check(f"Player {evil_id}" in "".join(page.texts), "the player's history did not open")

refused = parse(sys.argv[3])
check("401 Unauthorized" in refused.title, f"the page without the token showed {refused.title!r}")

if failures:
    print("FAIL: " + "\nFAIL: ".join(failures))
    sys.exit(1)
print(f"funnel {sorted(levels)}, {len(players)} players, {seconds} s of play: as --report holds")
PY
echo "1 passed, 0 failed"
