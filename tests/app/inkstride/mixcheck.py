#!/usr/bin/env python3
"""Checks a raw mix written by SDL's disk audio driver against the game's trace.

Usage: mixcheck.py MIX.raw TRACE.jsonl FREQUENCY NAME...

The mix is 16-bit stereo at FREQUENCY. Each "SoundPlayed" line carries the game's real time and
the device's count of mixed frames when the cue was played. Real time is mapped to sample
positions at the rate of the whole run (the line through the first and the last cue: the disk
driver runs a little slower than the wall clock), counted from the cue played just before, so
a stall of the machine long before a cue does not shift it. For every cue named on the command
line, the sound must be audible where the trace puts it: the loudness in a short window after that position clearly above the
silence before the first cue, and above what the mix held just before.
"""
import array
import json
import math
import sys

WINDOW = 0.12      # seconds of mix measured after a cue
TOLERANCE = 0.12   # seconds the real-time mapping may be off (a frame under load, a mix buffer)


def main():
    mix_path, trace_path, frequency, names = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
    samples = array.array("h")
    with open(mix_path, "rb") as f:
        samples.frombytes(f.read())
    mono = [(samples[i] + samples[i + 1]) / 2.0 for i in range(0, len(samples) - 1, 2)]
    cues = [json.loads(line) for line in open(trace_path)]
    cues = [c for c in cues if c["event"] == "SoundPlayed" and "frame" in c]
    if len(cues) < 2:
        sys.exit("FAIL: fewer than two SoundPlayed lines with a frame in the trace")

    first, last = cues[0], cues[-1]
    rate = (last["frame"] - first["frame"]) / (last["realTime"] - first["realTime"])
    if abs(rate / frequency - 1) > 0.05:
        sys.exit("FAIL: the mix advanced %.0f frames per second of real time, not about %d" % (rate, frequency))

    def at_real_time(cue):
        earlier = [c for c in cues if c["realTime"] < cue["realTime"]]
        anchor = earlier[-1] if earlier else first
        return anchor["frame"] + (cue["realTime"] - anchor["realTime"]) * rate

    def rms(start, seconds):
        a, b = max(0, int(start)), min(len(mono), int(start + seconds * frequency))
        if b <= a:
            return 0.0
        return math.sqrt(sum(s * s for s in mono[a:b]) / (b - a))

    # Before the first cue the mix is silent: the floor every cue must rise well above.
    floor = rms(0, first["frame"] / frequency)
    if first["frame"] < frequency // 10 or floor > 30:
        sys.exit("FAIL: the mix is not silent before the first cue (%d frames, rms %.0f)" % (first["frame"], floor))
    failures, checked = [], 0
    for name in names:
        hits = [c for c in cues if c["name"] == name]
        if not hits:
            failures.append("%s: never played" % name)
            continue
        previous = None
        for c in hits:
            checked += 1
            # In a quick run of one cue (coins landing) the one before still sounds.
            repeated = previous is not None and c["realTime"] - previous < 0.6
            previous = c["realTime"]
            frame, mapped = c["frame"], at_real_time(c)
            if abs(mapped - frame) > TOLERANCE * frequency:
                failures.append("%s at %.2f s: real time maps to frame %d, the device was at %d" %
                                (name, c["realTime"], mapped, frame))
            # The loudest window within the tolerance of the mapped position.
            loud = max(rms(mapped + d * frequency, WINDOW) for d in (-TOLERANCE, -TOLERANCE / 2, 0, TOLERANCE / 2, TOLERANCE))
            before = rms(mapped - 0.5 * frequency, 0.3)
            if loud < max(300.0, 10 * floor) or (not repeated and loud < 1.5 * before):
                failures.append("%s at %.2f s: rms %.0f, before %.0f, floor %.0f" % (name, c["realTime"], loud, before, floor))
            else:
                print("ok %s at %.2f s: rms %.0f, before %.0f, floor %.0f" % (name, c["realTime"], loud, before, floor))
    if failures:
        for f in failures:
            print("FAIL: " + f)
        sys.exit(1)
    print("%d cues audible where the trace puts them" % checked)


if __name__ == "__main__":
    main()
