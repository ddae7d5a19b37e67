#!/usr/bin/env bash
# What the game sounds like: an offscreen autoplay level mixed to a file by SDL's disk driver,
# checked against the trace (brick wall, countdown and coins audible where the trace says they
# were played), and a headless level that traces its cues without opening a device.
set -euo pipefail
bin="$1"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../support/shell_test.sh
source "$(dirname "$0")/../../support/shell_test.sh"

# Real time, not --fast: the disk driver writes the mix at the pace of the wall clock.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/mix.raw" \
  "$bin" --offscreen --autoplay --levels 1 --offline --seed 3 --data-dir "$tmp/data" --trace "$tmp/trace.jsonl" \
  2>"$tmp/console.log" || { tail -20 "$tmp/console.log"; fail "offscreen run exited with $?"; }
# The game's log lines go to its data folder.
cp "$tmp/data/inkstride.log" "$tmp/offscreen.log"
grep -q "Sound: disk at 44100 Hz" "$tmp/offscreen.log" || fail "the disk driver was not used: $(grep -i sound "$tmp/offscreen.log")"
if grep -Ei "cannot load the sound|no sound" "$tmp/offscreen.log"; then fail "sound errors in the log"; fi
python3 "$here/mixcheck.py" "$tmp/mix.raw" "$tmp/trace.jsonl" 44100 BrickBreak CountdownTick CountdownGo CoinLand \
  || fail "the mix does not match the trace"

"$bin" --headless --fast --autoplay --levels 1 --offline --seed 3 --data-dir "$tmp/data2" --trace "$tmp/headless.jsonl" \
  2>"$tmp/console2.log" || fail "headless run exited with $?"
cat "$tmp/console2.log" "$tmp/data2/inkstride.log" > "$tmp/headless.log"
if grep -Ei "sound" "$tmp/headless.log"; then fail "a headless run touched the sound device"; fi
for cue in MusicPainting CanvasZoom SkinReveal CountdownTick CountdownGo MusicRace BrickBreak Finish CoinLand; do
  grep -q "\"event\":\"SoundPlayed\".*\"name\":\"$cue\"" "$tmp/headless.jsonl" || fail "headless trace lacks $cue"
done
if grep "\"event\":\"SoundPlayed\"" "$tmp/headless.jsonl" | grep -q '"frame"'; then fail "a headless cue names a mix frame"; fi
echo "1 passed, 0 failed"
