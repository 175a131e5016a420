#!/usr/bin/env python3
"""Drives the game's real window as a person would, on a virtual X display.

It starts the game in a window under Xvfb, clicks a panel tab, a mineral and the drill area with
the mouse, presses S (a shake) and Esc (the back key), takes screenshots through the X server
(not through the game), and checks what they show and what the game saved.

    python3 tests/window/drive_window.py --game build/bedrockly

Needs Xvfb, xdotool and xwd (Debian's xvfb, xdotool, x11-apps; scripts/install-deps.sh).
"""
import argparse
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

DESIGN_W, DESIGN_H = 960, 640


def fail(message):
    print("drive_window: " + message, file=sys.stderr)
    sys.exit(1)


def lock_is_live(lock):
    """Whether an X lock file names a process that still runs; Xvfb takes over a lock (and its
    socket) whose process is gone, as a killed server leaves them behind."""
    try:
        pid = int(open(lock).read().strip())
    except (OSError, ValueError):
        return True
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def free_display():
    for n in range(70, 100):
        lock, socket = "/tmp/.X%d-lock" % n, "/tmp/.X11-unix/X%d" % n
        if os.path.exists(lock) and lock_is_live(lock):
            continue
        if not os.path.exists(lock) and os.path.exists(socket):
            continue
        return n
    fail("no free X display number between :70 and :99")


def read_xwd(path):
    """The screen's size and a pixel reader giving (r, g, b), from an X window dump of 24 or 32 bits a pixel."""
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    bits_per_pixel, bytes_per_line, byte_order = fields[11], fields[12], fields[7]
    ncolors = fields[19]
    if bits_per_pixel not in (24, 32) or bytes_per_line < width * bits_per_pixel // 8:
        fail("the X server dumped %d bits a pixel, %d bytes a line; 24 or 32 bits expected" % (bits_per_pixel, bytes_per_line))
    size = bits_per_pixel // 8
    start = header_size + ncolors * 12
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    shifts = (shift(red_mask), shift(green_mask), shift(blue_mask))
    order = "little" if byte_order == 0 else "big"

    def pixel(x, y):
        at = start + y * bytes_per_line + x * size
        v = int.from_bytes(data[at:at + size], order)
        return ((v >> shifts[0]) & 255, (v >> shifts[1]) & 255, (v >> shifts[2]) & 255)

    return width, height, pixel


def mean_brightness(pixel, left, top, right, bottom, step=4):
    total, count = 0, 0
    for y in range(top, bottom, step):
        for x in range(left, right, step):
            r, g, b = pixel(x, y)
            total += r + g + b
            count += 3
    return total / max(count, 1)


def run(cmd, env=None, **kw):
    return subprocess.run(cmd, env=env, capture_output=True, text=True, **kw)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xwd"):
        if not shutil.which(tool):
            fail("%s is not installed (scripts/install-deps.sh installs it)" % tool)

    work = tempfile.mkdtemp(prefix="bedrockly-window-")
    xvfb = game = None
    try:
        # A played-enough player: the tutorial's cards are done, every other setting as shipped.
        data = os.path.join(work, "data")
        os.makedirs(data)
        db = sqlite3.connect(os.path.join(data, "settings.db"))
        db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY, value)")
        for key in ("T_MAP", "T_PLANET", "T_DRILL", "T_RES", "T_SHAKE", "T_HELP", "T_END"):
            db.execute("INSERT INTO settings VALUES(?, 0)", (key,))
        db.commit()
        db.close()
        probe = os.path.join(work, "probe")
        shutil.copytree(data, probe)

        # Where the things to click are, asked of the same game headless: the layout decides, not this file.
        script = os.path.join(work, "where.txt")
        with open(script, "w") as f:
            f.write("wait 3\nwhere 900/121\ntap 900/121\nwait 1.5\nwhere 1004/2/11\nwhere 900/200\n"
                    "back\nwait 0.5\nwhere 29000/200\nquit\n")
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        out = run([args.game, "--headless", "--data", probe, "--start", "game", "--planet", "0", "--seed", "4",
                   "--script", script], env=env, timeout=60)
        if out.returncode != 0:
            fail("the headless probe failed: " + out.stderr[-2000:])
        where = {}
        for line in out.stdout.splitlines():
            if line.startswith("where "):
                _, path, x, y = line.split()
                where[path] = (float(x), float(y))
        for path in ("900/121", "1004/2/11", "900/200", "29000/200"):
            if path not in where:
                fail("the probe did not find " + path)

        number = free_display()
        display = ":%d" % number
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xenv = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        xenv.pop("SDL_VIDEODRIVER", None)
        # Under the sanitizers: the GL driver the window tries first keeps a block in a library it
        # unloads again, which the leak checker can only name as an unknown module. The game's own
        # allocations are checked by the rest of the suite, the headless probe above included.
        xenv["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                break
            time.sleep(0.05)
        log = open(os.path.join(work, "game.log"), "w")
        game = subprocess.Popen([args.game, "--data", data, "--start", "game", "--planet", "0", "--seed", "4"],
                                env=xenv, stdout=log, stderr=subprocess.STDOUT)
        found = run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Bedrockly"], env=xenv, timeout=30)
        if found.returncode != 0 or not found.stdout.split():
            fail("no game window appeared")
        window = found.stdout.split()[0]
        title = run(["xdotool", "getwindowname", window], env=xenv).stdout.strip()
        if "Bedrockly" not in title:
            fail("the window is titled %r" % title)
        geometry = run(["xdotool", "getwindowgeometry", "--shell", window], env=xenv).stdout
        geo = dict(line.split("=") for line in geometry.split())
        wx, wy, ww, wh = int(geo["X"]), int(geo["Y"]), int(geo["WIDTH"]), int(geo["HEIGHT"])

        def click(point):
            # Design space has its origin at the bottom left and is stretched over the window.
            x = int(point[0] * ww / DESIGN_W)
            y = int((DESIGN_H - point[1]) * wh / DESIGN_H)
            run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], env=xenv)

        def key(name):
            run(["xdotool", "key", "--window", window, name], env=xenv)

        def screen(name):
            path = os.path.join(work, name + ".xwd")
            with open(path, "wb") as f:
                subprocess.run(["xwd", "-root", "-silent", "-display", display], stdout=f, check=True)
            return read_xwd(path)

        time.sleep(3.5)  # the ship lands in 1.5 s
        _, _, landed = screen("landed")
        panel = (wx + int(770 * ww / DESIGN_W), wy + int(80 * wh / DESIGN_H), wx + ww - 4, wy + int(600 * wh / DESIGN_H))
        before = mean_brightness(landed, *panel)

        click(where["900/121"])  # the factory panel's tab
        time.sleep(1.5)
        _, _, opened = screen("panel")
        if abs(mean_brightness(opened, *panel) - before) < 3:
            fail("the factory panel did not slide in where the tab was clicked")
        click(where["1004/2/11"])  # lock the second mineral
        time.sleep(8)            # production brings up the first minerals
        key("s")                 # a shake sells what is not locked
        time.sleep(1)
        click(where["900/200"])  # the drill area opens the drill upgrades
        time.sleep(1.5)
        _, _, upgrades = screen("upgrades")

        key("Escape")            # the back key opens the exit prompt
        time.sleep(1)
        _, _, prompt = screen("prompt")
        corner = (wx + 10, wy + 10, wx + 150, wy + 120)
        if mean_brightness(prompt, *corner) >= mean_brightness(upgrades, *corner) - 2:
            fail("no shade came over the screen after Esc")
        centre = (wx + int(300 * ww / DESIGN_W), wy + int(250 * wh / DESIGN_H), wx + int(660 * ww / DESIGN_W),
                  wy + int(390 * wh / DESIGN_H))
        if abs(mean_brightness(prompt, *centre) - mean_brightness(upgrades, *centre)) < 3:
            fail("no prompt appeared in the middle of the screen after Esc")

        click(where["29000/200"])  # confirm: the game saves and ends
        try:
            status = game.wait(timeout=15)
        except subprocess.TimeoutExpired:
            fail("the game did not end when the exit was confirmed")
        if status != 0:
            fail("the game ended with status %d" % status)

        db = sqlite3.connect(os.path.join(data, "settings.db"))
        (record,) = db.execute("SELECT value FROM settings WHERE key = 'MYINFO'").fetchone()
        db.close()
        lines = record.split("\n")
        coins = int(lines[0].split(";")[1])
        planets = int(lines[5])
        minerals_at = 6 + planets + 1 + 1  # the mineral count line, then planet 0's heading
        locked = int(lines[minerals_at + 1].split(";")[1])
        if locked != 1:
            fail("the clicked mineral was not locked (its line reads %r)" % lines[minerals_at + 1])
        if coins <= 50:
            fail("the shake sold nothing: %d coins, as a new player starts" % coins)
        print("drive_window: window %dx%d titled %r; panel, lock, shake (%d coins), drill area, Esc and exit all "
              "seen" % (ww, wh, title, coins))
    finally:
        if game and game.poll() is None:
            game.kill()
        if xvfb:
            # Asked to stop, the server removes its lock and socket; killed, it leaves them.
            xvfb.terminate()
            try:
                xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                xvfb.kill()
                xvfb.wait()
        # The screenshots and the game's log stay for whoever looks into a failure, when asked.
        if os.environ.get("BEDROCKLY_KEEP_WINDOW_RUN"):
            print("drive_window: kept " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
