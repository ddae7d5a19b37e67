#!/usr/bin/env bash
# The game's command line: help, a bounded headless run, and a clean stop on SIGTERM.
set -euo pipefail
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

help="$("$bin" --help)"
for flag in --headless --offscreen --autoplay --levels --frames --fast --seed --data-dir --config \
            --offline --screenshot-dir --trace; do
  grep -q -- "$flag" <<<"$help" || fail "--help does not list $flag"
done

"$bin" --headless --frames 30 --data-dir "$tmp/data" || fail "headless run exited with $?"
[ -f "$tmp/data/prefs.sqlite3" ] || fail "no preferences store in the data dir"

"$bin" --headless --data-dir "$tmp/data2" &
pid=$!
sleep 1
kill -TERM "$pid"
wait "$pid" || fail "SIGTERM did not end the run cleanly (exit $?)"

if "$bin" --headless --bogus-flag 2>/dev/null; then fail "an unknown flag was accepted"; fi
echo "1 passed, 0 failed"
