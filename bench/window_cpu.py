#!/usr/bin/env python3
"""Processor time the windowed game takes on the mining scene, as a share of one core.

    python3 bench/window_cpu.py [--seconds 60] [--new] RUNNER

Starts a virtual X display (Xvfb), runs RUNNER in its window on a data folder of its own and
reads the process's user + system time from /proc before and after SECONDS of play. By default
the six tutorial cards are closed first (a headless run taps them away), so the figure is the
steady mining scene a player sees every day; --new measures a new player's first minutes, with
a card and its full-screen shade over the scene.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        # The command name may hold spaces; the fields after its closing parenthesis do not.
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    sys.exit("no free X display number")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("runner")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--new", action="store_true", help="a new player, tutorial card showing")
    opts = parser.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "data")
        os.mkdir(data)
        if not opts.new:
            script = os.path.join(tmp, "cards.txt")
            with open(script, "w") as f:
                f.write("wait 3\n" + "tap 20000\nwait 1\n" * 6 + "quit\n")
            subprocess.run([opts.runner, "--headless", "--start", "game", "--script", script, "--data", data],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        display = free_display()
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x800x24"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(1)
            env = dict(os.environ, DISPLAY=display)
            # The title comes first by default; what is measured is the screen a player mines on.
            game = subprocess.Popen([opts.runner, "--start", "game", "--data", data], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                time.sleep(5)  # past the landing and the first pictures
                before, start = cpu_seconds(game.pid), time.monotonic()
                time.sleep(opts.seconds)
                used, wall = cpu_seconds(game.pid) - before, time.monotonic() - start
            finally:
                game.terminate()
                game.wait(timeout=10)
        finally:
            xvfb.terminate()
            xvfb.wait(timeout=10)
    state = "a new player (tutorial card)" if opts.new else "tutorial done"
    print(f"{opts.runner}: {100 * used / wall:.1f} % of one core over {wall:.0f} s in the window, {state}")


if __name__ == "__main__":
    main()
