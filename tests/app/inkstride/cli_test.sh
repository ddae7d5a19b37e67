#!/usr/bin/env bash
# The game's command line: help, a bounded headless run, and a clean stop on SIGTERM.
set -euo pipefail
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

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
echo "1 passed, 0 failed"
