#!/usr/bin/env bash
# The game's command line: help, a bounded headless run, and a clean stop on SIGTERM.
set -euo pipefail
bin="$1"
# shellcheck source=../../support/shell_test.sh
source "$(dirname "$0")/../../support/shell_test.sh"

help="$("$bin" --help)"
for flag in --headless --offscreen --autoplay --levels --frames --fast --seed --data-dir --config \
            --offline --screenshot-dir --trace --verbose; do
  grep -q -- "$flag" <<<"$help" || fail "--help does not list $flag"
done

"$bin" --headless --frames 30 --data-dir "$tmp/data" 2>"$tmp/quiet.txt" || fail "headless run exited with $?"
[ -f "$tmp/data/prefs.sqlite3" ] || fail "no preferences store in the data dir"
# The log goes to the data folder; the console keeps only errors unless --verbose.
grep -q "^\[log\] " "$tmp/data/inkstride.log" || fail "inkstride.log holds no log lines"
if grep -qv "^\[error\] " "$tmp/quiet.txt"; then fail "the console shows more than errors: $(head -3 "$tmp/quiet.txt")"; fi
"$bin" --headless --frames 30 --verbose --data-dir "$tmp/data" 2>"$tmp/verbose.txt" || fail "verbose run exited with $?"
cmp -s "$tmp/verbose.txt" "$tmp/data/inkstride.log" || fail "--verbose does not show every line of the log on the console"

"$bin" --headless --data-dir "$tmp/data2" &
pid=$!
sleep 1
kill -TERM "$pid"
wait "$pid" || fail "SIGTERM did not end the run cleanly (exit $?)"

if "$bin" --headless --bogus-flag 2>/dev/null; then fail "an unknown flag was accepted"; fi

# Wrong input ends the run with a message that says what is wrong and a failing exit code.
expect_error() {  # expect_error <text> <args...>
  local text="$1" code=0
  shift
  "$bin" --headless --frames 30 --data-dir "$tmp/data" "$@" > "$tmp/out.log" 2>&1 || code=$?
  [ "$code" -ne 0 ] && [ "$code" -lt 128 ] || fail "$* exited with $code"
  grep -qF -- "$text" "$tmp/out.log" || fail "$* did not say '$text': $(tail -3 "$tmp/out.log")"
}
expect_error "--levels: must be at least 1" --levels 0
expect_error "--frames: must be at least 1" --frames -3
expect_error "Cannot write the trace file $tmp: Is a directory" --trace "$tmp"
expect_error "Cannot write the trace file /dev/full: No space left on device" --trace /dev/full
echo '{"caBundle": "'"$tmp"'"}' > "$tmp/folder-ca.json"
expect_error "\"caBundle\" must name a PEM file, not the folder $tmp" --config "$tmp/folder-ca.json"

# Malformed content stops the game at start-up with the file, the field and the reason.
assets="$(cd "$(dirname "$0")/../../.." && pwd)/assets"
expect_content_error() {  # expect_content_error <file under assets> <python edit of j, or "rm"> <text>
  rm -rf "$tmp/assets" && cp -r "$assets" "$tmp/assets"
  if [ "$2" = rm ]; then
    rm "$tmp/assets/$1"
  else
    python3 -c "import json,sys; p=sys.argv[1]; j=json.load(open(p)); $2; json.dump(j, open(p, 'w'))" "$tmp/assets/$1"
  fi
  INKSTRIDE_ASSETS="$tmp/assets" expect_error "$3"
}
expect_content_error config/tuning.json 'j["countdownStart"] = 0' \
  "[error] $tmp/assets/config/tuning.json: countdownStart: must be between 1 and 10, got 0"
expect_content_error skins/catalogue.json 'j["parts"][0]["bodyPart"] = "Tail"' \
  "[error] $tmp/assets/skins/catalogue.json: parts[0].bodyPart: expected Head, LeftHand, RightHand, LeftLeg or RightLeg"
expect_content_error config/sounds.json 'j["cues"]["Win"]["volume"] = 2' \
  "[error] $tmp/assets/config/sounds.json: cues.Win.volume: expected a number from 0 to 1"
expect_content_error config/screens.json 'j["screens"]["coinCount"] = 99' \
  "[error] $tmp/assets/config/screens.json: screens.coinCount: must be 1..40"
expect_content_error screens/sprites/lock.png rm "[error] $tmp/assets/screens/sprites/lock.png: png: "
echo "1 passed, 0 failed"
