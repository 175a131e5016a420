#!/usr/bin/env python3
"""The game's mix over a busy minute, recorded as the sound device receives it: nothing may clip.

    python3 tests/sound/busy_minute.py --game build/bedrockly [--seconds 60] [--keep DIR]

Plays a player with coins and minerals to spare in the real (offscreen) window, through SDL's
disk audio driver, which writes what would reach the speakers to a file at the pace of a real
device: the planet's music under taps, panel slides, a purchase in every shop one after the
other, sales by button and by shake, the storage-full alarm. Reads the device's format from the
game's own trace line, then fails if any sample reaches full scale, or if the recording is not
the minute asked for with the music in it. Prints the peak and the loudness.
"""

import argparse
import array
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

HEADROOM_DBFS = -0.5  # the peak must stay under this: a limiter's ceiling, not the edge of clipping


def fail(message):
    print("busy_minute: " + message, file=sys.stderr)
    sys.exit(1)


def rich_player(game, data, work):
    """A new player given 9,999,999 coins and 99,999 of every mineral on the first planet."""
    save = os.path.join(work, "rich.save")
    subprocess.run([game, "--data", data, "--export", save], check=True, capture_output=True)
    with open(save) as f:
        lines = f.read().split("\n")
    if not lines[1].startswith("record "):
        fail("the save does not open with its record: " + lines[1])
    # The record's second line is the stars and coins, its 15th to 32nd the first planet's stock.
    lines[2] = "30;9999999"
    lines[15:33] = ["99999;0"] * 18
    with open(save, "w") as f:
        f.write("\n".join(lines))
    subprocess.run([game, "--data", data, "--import", save], check=True, capture_output=True)


def busy_script(seconds):
    """Touches that pile sounds on each other as a hurried player does, for `seconds` of play."""
    steps = ["frames 150"] + ["tap 20000", "wait 1.2"] * 6 + ["tap 900/121", "wait 0.5"]
    shops = [("900/200", "1010/10/12/3%d/19", "1010/10/22", 1), ("900/150", "1011/1/12/2%d/19", "1011/1/22", 1),
             ("900/151", "1012/1/12/2%d/19", "1012/1/22", 1)]
    for row in range(1, 4):
        for opener, buy, close, _ in shops:
            # Bought, its message closed and the shop shut at once: the purchase's chord under the taps.
            steps += [f"tap {opener}", "wait 0.5", "tap " + buy % row, "wait 0.1", "tap 19000", f"tap {close}",
                      "wait 0.4", "tap 1004/102", "shake", "wait 0.6"]
    spent = 8.7 + 0.5 + 9 * 1.6
    while spent < seconds:
        steps += ["tap 1004/102", "shake", "tap 900/200", "wait 0.3", "tap 1010/10/22", "wait 0.9"]
        spent += 1.2
    return "\n".join(steps + ["quit"]) + "\n"


def samples_of(raw, fmt):
    """The recording as numbers between -1 and 1."""
    if fmt == "f32":
        a = array.array("f")
        a.frombytes(raw[: len(raw) // 4 * 4])
        return a, 1.0
    a = array.array("h")
    a.frombytes(raw[: len(raw) // 2 * 2])
    return a, 32768.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--keep", help="keep the recording and the game's output in this folder")
    opts = parser.parse_args()

    work = opts.keep or tempfile.mkdtemp(prefix="bedrockly-mix-")
    os.makedirs(work, exist_ok=True)
    try:
        data = os.path.join(work, "data")
        shutil.rmtree(data, ignore_errors=True)
        os.makedirs(data)
        rich_player(opts.game, data, work)
        script = os.path.join(work, "busy.txt")
        with open(script, "w") as f:
            f.write(busy_script(opts.seconds))
        recording = os.path.join(work, "mix.raw")
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=recording)
        env.pop("SDL_DISKAUDIODELAY", None)
        # Under the sanitizers: the GL and threading libraries the window's start loads keep blocks
        # the leak checker cannot name; the game's own allocations are checked by the headless tests.
        env["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        run = subprocess.run([opts.game, "--data", data, "--start", "game", "--planet", "0", "--seed", "3",
                              "--lang", "en", "--script", script, "--verbose"],
                             env=env, capture_output=True, text=True, timeout=opts.seconds * 4 + 60)
        with open(os.path.join(work, "game.err"), "w") as f:
            f.write(run.stderr)
        if run.returncode != 0:
            fail("the game failed (%d): %s" % (run.returncode, run.stderr[-2000:]))
        device = re.search(r"sound device: (\d+) Hz, (\d) channels?, (f32|s16)", run.stderr)
        if not device:
            fail("the game did not say what it opened the device with:\n" + run.stderr[-2000:])
        rate, channels, fmt = int(device.group(1)), int(device.group(2)), device.group(3)
        with open(recording, "rb") as f:
            pcm, full = samples_of(f.read(), fmt)
    finally:
        if not opts.keep:
            shutil.rmtree(work, ignore_errors=True)

    seconds = len(pcm) / channels / rate
    if seconds < opts.seconds * 0.9:
        fail("only %.1f s were recorded of the %.0f s played" % (seconds, opts.seconds))
    peak = max(max(pcm), -min(pcm)) / full
    at_full = sum(1 for s in pcm if abs(s) >= full * (32767 / 32768))
    rms = math.sqrt(sum(s * s for s in pcm) / len(pcm)) / full
    db = lambda v: 20 * math.log10(v) if v > 0 else -math.inf
    print("busy_minute: %.1f s at %d Hz, %d channel(s), %s: peak %.2f dBFS, %d samples at full scale, loudness (RMS) %.1f dBFS"
          % (seconds, rate, channels, fmt, db(peak), at_full, db(rms)), flush=True)
    if db(rms) < -40:
        fail("the minute is nearly silent: was the music heard at all?")
    if at_full or db(peak) > HEADROOM_DBFS:
        fail("the mix clips or comes within %.1f dB of it: peak %.2f dBFS" % (-HEADROOM_DBFS, db(peak)))


if __name__ == "__main__":
    main()
