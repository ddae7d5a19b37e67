# shellcheck shell=bash
# The start of every shell test. Source it right after `set -euo pipefail`; it gives
#   $tmp     a scratch folder, removed at exit
#   fail     fail <message>: prints FAIL and ends the test
#   $gpid    the game a test runs in the background (killed hard at exit when set)
#   $spid    the server a test runs in the background (stopped at exit when set)

tmp="$(mktemp -d)"
gpid=""
spid=""
cleanup() {
  if [ -n "$gpid" ]; then kill -9 "$gpid" 2>/dev/null || true; fi
  if [ -n "$spid" ]; then kill "$spid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
