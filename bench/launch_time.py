#!/usr/bin/env python3
"""Launch time of the desktop runner: process start to the first frame, and the whole process.

    python3 bench/launch_time.py [--runs N] [--window] [--args "OPTIONS"] RUNNER [RUNNER...]

Each run starts RUNNER with a script that advances one frame and then prints; the time from
starting the process to reading that first line is "first frame", the time to its exit "whole"
(which adds the exit's saves). Several runners are run in turn, one run of each per round, so a
busy machine slows them alike. Also prints how many shared libraries the loader maps before main.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(runner, script, data_dir, window, extra):
    args = [runner, "--script", script, "--data", data_dir] + extra
    if not window:
        args.insert(1, "--headless")
    start = time.perf_counter()
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    proc.stdout.readline()
    first = time.perf_counter() - start
    proc.stdout.read()
    proc.wait()
    whole = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"{runner} exited with {proc.returncode}")
    return first, whole


def libraries_at_launch(runner, data_dir):
    env = dict(os.environ, LD_DEBUG="files")
    out = subprocess.run([runner, "--headless", "--frames", "1", "--data", data_dir],
                         env=env, capture_output=True, text=True).stderr
    # Libraries opened later (dlopen) say "dynamically loaded by", not "needed by".
    return {line.split("file=")[1].split()[0] for line in out.splitlines()
            if "file=" in line and "needed by" in line}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("runners", nargs="+")
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--window", action="store_true", help="open the window (set SDL_VIDEODRIVER)")
    parser.add_argument("--args", default="", help="more runner options, e.g. \"--start game\"")
    opts = parser.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "first-frame.txt")
        with open(script, "w") as f:
            # quit: in a window the player would otherwise take over when the script ends.
            f.write("frames 1\ndump state\nquit\n")
        data_dir = os.path.join(tmp, "data")
        os.mkdir(data_dir)
        # The first run creates the save files; every measured run then starts from the same state.
        extra = opts.args.split()
        for runner in opts.runners:
            one_run(runner, script, data_dir, opts.window, extra)

        times = {runner: [] for runner in opts.runners}
        for _ in range(opts.runs):
            for runner in opts.runners:
                times[runner].append(one_run(runner, script, data_dir, opts.window, extra))

        for runner in opts.runners:
            first = [t[0] * 1000 for t in times[runner]]
            whole = [t[1] * 1000 for t in times[runner]]
            libs = libraries_at_launch(runner, data_dir)
            print(f"{runner}: first frame median {statistics.median(first):.1f} ms (min {min(first):.1f}), "
                  f"whole process median {statistics.median(whole):.1f} ms (min {min(whole):.1f}), "
                  f"{len(libs)} libraries at launch, over {opts.runs} runs")


if __name__ == "__main__":
    main()
