#!/usr/bin/env python3
"""Launch time of the desktop runner, headless and in a window side by side: process start to the first frame.

    python3 bench/launch_time.py [--runs N] [--no-window] [--args "OPTIONS"] RUNNER [RUNNER...]

Each run starts RUNNER with a script that advances one frame and then prints; the time from
starting the process to reading that line is "first frame" (in a window the frame has been drawn
and shown by then), the time to its exit "whole" (which adds the exit's saves). Every round runs
each runner once headless and once in a window on a virtual X display (Xvfb) that this script
starts, so a busy machine slows all of them alike. Also counts the shared libraries mapped by the
first frame in each mode: those the loader maps before main and those opened later by name.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SCRIPT = "frames 1\ndump state\nquit\n"  # quit: in a window the player would otherwise take over


def start_xvfb():
    """A virtual X server on a display number it picks itself; gives the server and ":N"."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        chosen = pipe.readline().strip()
    if not chosen.isdigit():
        server.kill()
        sys.exit("launch_time: the virtual X server did not start")
    return server, ":" + chosen.decode()


def command(runner, script, data_dir, window, extra):
    args = [runner, "--script", script, "--data", data_dir] + extra
    if not window:
        args.insert(1, "--headless")
    return args


def one_run(args, env):
    start = time.perf_counter()
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    proc.stdout.readline()
    first = time.perf_counter() - start
    proc.stdout.read()
    proc.wait()
    whole = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"launch_time: {' '.join(args)} exited with {proc.returncode}")
    return first, whole


def libraries_by_first_frame(args, env):
    """The loader's own account (LD_DEBUG=files) up to the first frame's line, on one pipe with the
    game's output so that the order holds: every library mapped before main or opened by name."""
    env = dict(env, LD_DEBUG="files")
    out = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
    first_frame = out.find('{"star"')
    if first_frame < 0:
        sys.exit(f"launch_time: {' '.join(args)} printed no state")
    names = set()
    for line in out[:first_frame].splitlines():
        if "file=" in line and ("needed by" in line or "dynamically loaded by" in line):
            names.add(os.path.basename(line.split("file=")[1].split()[0]))
    return len(names)


def summary(values):
    ms = [v * 1000 for v in values]
    return f"median {statistics.median(ms):.1f} ms ({min(ms):.1f}-{max(ms):.1f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("runners", nargs="+")
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--no-window", action="store_true", help="headless only (no Xvfb needed)")
    parser.add_argument("--args", default="", help="more runner options, e.g. \"--start game\"")
    opts = parser.parse_args()
    window = not opts.no_window
    if window and not shutil.which("Xvfb"):
        sys.exit("launch_time: Xvfb is not installed (scripts/install-deps.sh installs it), or pass --no-window")

    modes = ["headless", "window"] if window else ["headless"]
    server = None
    base_env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    base_env.pop("SDL_VIDEODRIVER", None)
    try:
        envs = {"headless": base_env}
        if window:
            server, display = start_xvfb()
            envs["window"] = dict(base_env, DISPLAY=display)
        with tempfile.TemporaryDirectory() as tmp:
            script = os.path.join(tmp, "first-frame.txt")
            with open(script, "w") as f:
                f.write(SCRIPT)
            extra = opts.args.split()
            args = {}
            for i, runner in enumerate(opts.runners):
                for mode in modes:
                    # Each runner and mode has its own data folder; the first run creates the save
                    # files, so every measured run starts from the same state.
                    data_dir = os.path.join(tmp, f"data-{i}-{mode}")
                    os.mkdir(data_dir)
                    args[(runner, mode)] = command(runner, script, data_dir, mode == "window", extra)
                    one_run(args[(runner, mode)], envs[mode])

            times = {key: [] for key in args}
            for _ in range(opts.runs):
                for key in args:
                    times[key].append(one_run(args[key], envs[key[1]]))

            for runner in opts.runners:
                first = {}
                for mode in modes:
                    key = (runner, mode)
                    first[mode] = statistics.median(t[0] for t in times[key])
                    libs = libraries_by_first_frame(args[key], envs[mode])
                    print(f"{runner} {mode}: first frame {summary([t[0] for t in times[key]])}, "
                          f"whole process {summary([t[1] for t in times[key]])}, "
                          f"{libs} libraries by the first frame, over {opts.runs} runs")
                if window:
                    print(f"{runner}: the window's first frame is {first['window'] / first['headless']:.2f}x the headless one")
    finally:
        if server:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    main()
