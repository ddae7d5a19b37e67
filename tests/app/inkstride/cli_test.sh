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
echo "1 passed, 0 failed"
