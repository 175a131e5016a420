#!/usr/bin/env python3
"""Drives the game's real window as a person would, on a virtual X display.

Two journeys, each in a window under Xvfb, with screenshots taken through the X server (not
through the game), checking what they show and what the game saved:
  mining  the mining scene: a panel tab, a mineral and the drill area clicked, S (a shake), Esc
          (the back key) and the exit prompt;
  launch  a new player from launch: the title clicked, the story, the map, a planet, the mining
          scene's cards, the take-off back to the map and the exit;
  centre  a played save: the map, the research centre, the lab, a research bought and the exit;
  record  the mining scene played by mouse and keys with --record, then the recording replayed
          headless on a copy of the save it started from: the same state frame for frame, the
          same state at the end and the same stored save.

    python3 tests/window/drive_window.py --game build/bedrockly [--journey mining|launch|centre]

Needs Xvfb, xdotool and xwd (Debian's xvfb, xdotool, x11-apps; scripts/install-deps.sh).
"""
import argparse
import os
import shutil
import signal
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


def start_xvfb():
    """A virtual X server on a display number it chooses itself, so tests run side by side never race
    for one; gives the server and its display number."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
    os.close(write_end)
    chosen = b""
    with os.fdopen(read_end, "rb") as pipe:
        chosen = pipe.readline().strip()
    if not chosen.isdigit():
        server.kill()
        server.wait()
        fail("the virtual X server did not start")
    return server, int(chosen)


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


def spread(pixel, left, top, right, bottom, step=8):
    """How far the pixels of a rectangle stray from their mean brightness: 0 for a blank one."""
    values = [sum(pixel(x, y)) / 3 for y in range(top, bottom, step) for x in range(left, right, step)]
    mean = sum(values) / max(len(values), 1)
    return (sum((v - mean) ** 2 for v in values) / max(len(values), 1)) ** 0.5


def likeness(a, b, left, top, right, bottom, step=4):
    """How alike two screens are over a rectangle, from -1 to 1: a shade laid over one does not change it."""
    xs, ys = [], []
    for y in range(top, bottom, step):
        for x in range(left, right, step):
            xs.append(sum(a(x, y)))
            ys.append(sum(b(x, y)))
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    cov = sum((p - mx) * (q - my) for p, q in zip(xs, ys))
    vx = sum((p - mx) ** 2 for p in xs)
    vy = sum((q - my) ** 2 for q in ys)
    return cov / max((vx * vy) ** 0.5, 1e-9)


def run(cmd, env=None, **kw):
    return subprocess.run(cmd, env=env, capture_output=True, text=True, **kw)


def probe(game, data, script_text, paths, work, start=("--start", "game", "--planet", "0")):
    """Where the things to click are, asked of the same game headless: the layout decides, not this file."""
    script = os.path.join(work, "where.txt")
    with open(script, "w") as f:
        f.write(script_text)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    out = run([game, "--headless", "--data", data, *start, "--seed", "4", "--script", script], env=env, timeout=60)
    if out.returncode != 0:
        fail("the headless probe failed: " + out.stderr[-2000:])
    where = {}
    for line in out.stdout.splitlines():
        if line.startswith("where "):
            _, path, x, y = line.split()
            where.setdefault(path, (float(x), float(y)))
    for path in paths:
        if path not in where:
            fail("the probe did not find " + path)
    return where


class Window:
    """The game in its real window on a virtual X display, with the mouse, the keys and the screen."""

    def __init__(self, game, data, work, args):
        self.work = work
        self.game = None
        self.xvfb, number = start_xvfb()
        self.display = ":%d" % number
        self.env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        self.env.pop("SDL_VIDEODRIVER", None)
        # Under the sanitizers: the GL driver the window tries first keeps a block in a library it
        # unloads again, which the leak checker can only name as an unknown module. The game's own
        # allocations are checked by the rest of the suite, the headless probe included.
        self.env["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        self.log_path = os.path.join(work, "game.log")
        self.log = open(self.log_path, "w")
        # --verbose: the stand-in host's trace lines ("ads: load requested") are waited for here.
        self.game = subprocess.Popen([game, "--data", data, *args, "--seed", "4", "--verbose"],
                                     env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        found = run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Bedrockly"], env=self.env, timeout=30)
        if found.returncode != 0 or not found.stdout.split():
            fail("no game window appeared")
        # A window can be found by its name a moment before the server answers for it again (a
        # loaded machine): ask for each found window's name and size until one answers.
        self.window, self.title, geo = None, "", {}
        deadline = time.time() + 15
        while not self.window and time.time() < deadline:
            for window in run(["xdotool", "search", "--onlyvisible", "--name", "Bedrockly"], env=self.env).stdout.split():
                title = run(["xdotool", "getwindowname", window], env=self.env).stdout.strip()
                shell = run(["xdotool", "getwindowgeometry", "--shell", window], env=self.env).stdout
                fields = dict(line.split("=", 1) for line in shell.split() if "=" in line)
                if "Bedrockly" in title and all(k in fields for k in ("X", "Y", "WIDTH", "HEIGHT")):
                    self.window, self.title, geo = window, title, fields
                    break
            else:
                time.sleep(0.25)
        if not self.window:
            fail("the game's window never answered with its title and size")
        self.x, self.y, self.w, self.h = int(geo["X"]), int(geo["Y"]), int(geo["WIDTH"]), int(geo["HEIGHT"])

    def click(self, point):
        # Design space has its origin at the bottom left and is stretched over the window.
        x = int(point[0] * self.w / DESIGN_W)
        y = int((DESIGN_H - point[1]) * self.h / DESIGN_H)
        run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1"], env=self.env)

    def key(self, name):
        run(["xdotool", "key", "--window", self.window, name], env=self.env)

    def screen(self, name):
        path = os.path.join(self.work, name + ".xwd")
        # The dump can fail while the game's window is being made or resized; a moment later it works.
        for attempt in range(10):
            with open(path, "wb") as f:
                if subprocess.run(["xwd", "-root", "-silent", "-display", self.display], stdout=f,
                                  stderr=subprocess.DEVNULL).returncode == 0:
                    return read_xwd(path)[2]
            time.sleep(0.3)
        fail("the X server would not give a picture of its screen")

    def wait_for_screen(self, name, test, timeout=30):
        """Screenshots until one passes `test`, for a busy machine that shows the next screen late;
        gives the last screenshot either way."""
        deadline = time.time() + timeout
        while True:
            shot = self.screen(name)
            if test(shot) or time.time() > deadline:
                return shot
            time.sleep(0.5)

    def area(self, left, bottom, right, top):
        """A rectangle given in design space, as screen pixels (left, top, right, bottom)."""
        return (self.x + int(left * self.w / DESIGN_W), self.y + int((DESIGN_H - top) * self.h / DESIGN_H),
                self.x + int(right * self.w / DESIGN_W) - 1, self.y + int((DESIGN_H - bottom) * self.h / DESIGN_H) - 1)

    def wait_drawn(self, timeout=30):
        """Until the game has drawn its first screen in the window: a busy machine may take a while."""
        deadline = time.time() + timeout
        whole = self.area(0, 0, DESIGN_W, DESIGN_H)
        while time.time() < deadline:
            shot = self.screen("first")
            if spread(shot, *whole) > 8:
                return
            time.sleep(0.5)
        fail("the game drew nothing in its window within %d s" % timeout)

    def click_until_changed(self, point, area, timeout=20, again=5):
        """Clicks, and clicks again every few seconds, until the area changes, as a player whose
        first click came too early would; gives the screen after the change."""
        before = self.screen("before-click")
        deadline = time.time() + timeout
        clicked = 0
        while time.time() < deadline:
            if time.time() >= clicked + again:
                self.click(point)
                clicked = time.time()
            time.sleep(0.5)
            after = self.screen("after-click")
            if abs(mean_brightness(after, *area) - mean_brightness(before, *area)) >= 1:
                return after
        fail("nothing changed on the screen within %d s of clicking at %s" % (timeout, point))

    def wait_for_log(self, text, timeout):
        """Until the game has printed text, or fail; what the game prints is how a long wait knows it is over."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.log.flush()
            if text in open(self.log_path).read():
                return
            if self.game.poll() is not None:
                fail("the game ended (status %d) before printing %r" % (self.game.returncode, text))
            time.sleep(0.25)
        fail("the game did not print %r within %d s" % (text, timeout))

    def quit_through_prompt(self, confirm):
        """The back key's exit prompt, then its confirm button: the game saves and ends well."""
        self.key("Escape")
        time.sleep(1)
        self.click(confirm)
        try:
            status = self.game.wait(timeout=15)
        except subprocess.TimeoutExpired:
            fail("the game did not end when the exit was confirmed")
        if status != 0:
            fail("the game ended with status %d" % status)

    def close(self):
        if self.game and self.game.poll() is None:
            self.game.kill()
        # Asked to stop, the server removes its lock and socket; killed, it leaves them behind.
        self.xvfb.terminate()
        try:
            self.xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
            self.xvfb.wait()


def read_setting(data, key):
    db = sqlite3.connect(os.path.join(data, "settings.db"))
    row = db.execute("SELECT value FROM settings WHERE key = ?", (key,)).fetchone()
    db.close()
    return None if row is None else row[0]


def played_data(work, name):
    """A played-enough player: the tutorial's cards are done, every other setting as shipped."""
    data = os.path.join(work, name)
    os.makedirs(data)
    db = sqlite3.connect(os.path.join(data, "settings.db"))
    db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY, value)")
    for key in ("T_MAP", "T_PLANET", "T_DRILL", "T_RES", "T_SHAKE", "T_HELP", "T_END"):
        db.execute("INSERT INTO settings VALUES(?, 0)", (key,))
    db.commit()
    db.close()
    return data


def mining_journey(game, work):
    """The mining scene alone: a panel tab, a mineral lock, a shake, the drill area, Esc and the exit."""
    data = played_data(work, "data")
    probe_data = os.path.join(work, "probe")
    shutil.copytree(data, probe_data)
    where = probe(game, probe_data, "wait 3\nwhere 900/121\ntap 900/121\nwait 1.5\nwhere 1004/2/11\nwhere 900/200\n"
                  "back\nwait 0.5\nwhere 29000/200\nquit\n", ("900/121", "1004/2/11", "900/200", "29000/200"), work)

    win = Window(game, data, work, ("--start", "game", "--planet", "0"))
    try:
        win.wait_drawn()
        time.sleep(3.5)  # the ship lands in 1.5 s
        landed = win.screen("landed")
        panel = win.area(770, 40, 956, 560)
        before = mean_brightness(landed, *panel)

        win.click(where["900/121"])  # the factory panel's tab
        time.sleep(1.5)
        if abs(mean_brightness(win.screen("panel"), *panel) - before) < 3:
            fail("the factory panel did not slide in where the tab was clicked")
        win.click(where["1004/2/11"])  # lock the second mineral
        time.sleep(8)                  # production brings up the first minerals
        win.key("s")                   # a shake sells what is not locked
        time.sleep(1)
        win.click(where["900/200"])    # the drill area opens the drill upgrades
        time.sleep(1.5)
        upgrades = win.screen("upgrades")

        win.key("Escape")              # the back key opens the exit prompt
        time.sleep(1)
        prompt = win.screen("prompt")
        corner = (win.x + 10, win.y + 10, win.x + 150, win.y + 120)
        if mean_brightness(prompt, *corner) >= mean_brightness(upgrades, *corner) - 2:
            fail("no shade came over the screen after Esc")
        centre = win.area(300, 250, 660, 390)
        if abs(mean_brightness(prompt, *centre) - mean_brightness(upgrades, *centre)) < 3:
            fail("no prompt appeared in the middle of the screen after Esc")

        win.click(where["29000/200"])  # confirm: the game saves and ends
        try:
            status = win.game.wait(timeout=15)
        except subprocess.TimeoutExpired:
            fail("the game did not end when the exit was confirmed")
        if status != 0:
            fail("the game ended with status %d" % status)
    finally:
        win.close()

    lines = read_setting(data, "MYINFO").split("\n")
    coins = int(lines[0].split(";")[1])
    planets = int(lines[5])
    minerals_at = 6 + planets + 1 + 1  # the mineral count line, then planet 0's heading
    locked = int(lines[minerals_at + 1].split(";")[1])
    if locked != 1:
        fail("the clicked mineral was not locked (its line reads %r)" % lines[minerals_at + 1])
    if coins <= 50:
        fail("the shake sold nothing: %d coins, as a new player starts" % coins)
    print("drive_window: window %dx%d titled %r; panel, lock, shake (%d coins), drill area, Esc and exit all "
          "seen" % (win.w, win.h, win.title, coins))


# A new player's first minutes, the way examples/title-to-map.txt plays them headless.
LAUNCH_PROBE = """wait 5
touch 480 320
wait 40
where 20000
tap 20000
wait 1
where 1/0/50
tap 1/0/50
wait 2
where 20000
wait 30
where 1002/0/2/122
tap 1002/0/2/122
wait 4
back
wait 1
where 29000/200
quit
"""


def launch_journey(game, work):
    """From launch on a new data folder: title, story, map, a planet, the mining scene and back to the map."""
    data = os.path.join(work, "data")
    os.makedirs(data)
    probe_data = os.path.join(work, "probe")
    os.makedirs(probe_data)
    where = probe(game, probe_data, LAUNCH_PROBE, ("20000", "1/0/50", "1002/0/2/122", "29000/200"), work, start=())

    # What is heard once the title is up: the window system hides and shows a new window before its
    # first frame, which is no trip to the background and must leave the title's music playing.
    listen = os.path.join(work, "listen.txt")
    with open(listen, "w") as f:
        f.write("wait 2\ndump audio\n")
    win = Window(game, data, work, ("--script", listen))
    try:
        win.wait_drawn()
        time.sleep(3)  # the logo plays once before the title takes a touch
        win.wait_for_log("\nmusic ", 10)
        heard = [line for line in open(win.log_path).read().splitlines() if line.startswith("music ")]
        if heard[0] != "music bgm/bgm_title.mp3 loop=1 volume=1":
            fail("the title is not heard in the window: %r" % heard[0])
        title = win.screen("title")
        top_bar = win.area(0, 590, 960, 640)
        map_tile = win.area(398, 417, 528, 547)  # the first planet's place on the map

        # A touch on the title starts the load list, then the story.
        win.click_until_changed((480, 320), win.area(0, 0, 960, 640))
        # The map asks the stand-in ad network for an ad as it opens: the story is over.
        win.wait_for_log("ads: load requested", 90)
        time.sleep(1.5)
        first_map = win.screen("map")
        if read_setting(data, "INI") not in (0, "0"):
            fail("the story did not mark itself seen (INI reads %r)" % read_setting(data, "INI"))
        if abs(mean_brightness(first_map, *top_bar) - mean_brightness(title, *top_bar)) < 3:
            fail("the map's top bar is not on the screen after the story")

        win.click(where["20000"])  # the map's card for a new player
        time.sleep(1)
        # Ferra: the planet's animation leads into its mining scene, which covers the planet's place.
        win.click_until_changed(where["1/0/50"], map_tile, timeout=30, again=10)
        time.sleep(3)  # the ship lands in 1.5 s and shows the first card
        # The mining scene's six cards, each taken away by a touch; a busy machine may show the
        # next one late, so the stored switch says when all have been seen.
        for _ in range(12):
            if read_setting(data, "T_PLANET") in (0, "0"):
                break
            win.click(where["20000"])
            time.sleep(1.5)
        mining = win.screen("mining")
        if abs(mean_brightness(mining, *map_tile) - mean_brightness(first_map, *map_tile)) < 3:
            fail("the mining scene did not open when the planet was clicked")
        if read_setting(data, "T_PLANET") not in (0, "0"):
            fail("the mining scene's cards were not all seen (T_PLANET reads %r)" % read_setting(data, "T_PLANET"))

        time.sleep(15)
        win.click(where["1002/0/2/122"])  # the ship takes off for the map
        # The first map lay under the new player's card and its shade: compared above the card, by likeness.
        above_card = win.area(0, 340, 960, 640)
        deadline = time.time() + 30
        while True:
            time.sleep(1)
            back = win.screen("back")
            if likeness(back, first_map, *above_card) >= 0.8 or time.time() > deadline:
                break
        if likeness(back, first_map, *above_card) < 0.8 or likeness(mining, first_map, *above_card) > 0.6:
            fail("what came back after the take-off does not look like the map (likeness %.2f, the mining "
                 "scene's %.2f)" % (likeness(back, first_map, *above_card), likeness(mining, first_map, *above_card)))

        win.quit_through_prompt(where["29000/200"])
    finally:
        win.close()

    if read_setting(data, "MYINFO") is None:
        fail("the game kept no player record after the journey")
    print("drive_window: window %dx%d; title, story, map, Ferra's mining scene, the take-off to the map and the "
          "exit all seen" % (win.w, win.h))


# A player with 1500 coins and the first research open, from the map to the lab and its purchase.
CENTRE_PROBE = """wait 2
where 1/0/56
tap 1/0/56
wait 2
where 2/1/12
tap 2/1/12
wait 1
where -1/100/0/2/10
tap -1/100/0/2/10
wait 0.5
where -1/100/0/3/39
tap -1/100/0/3/39
wait 1
where -1/100/200/300
tap -1/100/200/300
wait 0.5
back
wait 1
where 29000/200
quit
"""


def import_save(game, data, save):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    out = run([game, "--headless", "--data", data, "--import", save], env=env, timeout=60)
    if out.returncode != 0:
        fail("the save %s was not taken in: %s" % (save, out.stderr[-2000:]))


def record_line(data, n):
    return read_setting(data, "MYINFO").split("\n")[n]


def centre_journey(game, work):
    """From the map into the research centre, the lab, one research bought with coins, and the exit."""
    save = os.path.join(os.path.dirname(os.path.abspath(__file__)), "centre.save")
    data, probe_data = os.path.join(work, "data"), os.path.join(work, "probe")
    for folder in (data, probe_data):
        os.makedirs(folder)
        import_save(game, folder, save)
    paths = ("1/0/56", "2/1/12", "-1/100/0/2/10", "-1/100/0/3/39", "-1/100/200/300", "29000/200")
    where = probe(game, probe_data, CENTRE_PROBE, paths, work, start=("--start", "map"))
    coins_before = int(record_line(data, 0).split(";")[1])

    win = Window(game, data, work, ("--start", "map"))
    try:
        win.wait_drawn()
        time.sleep(2.5)
        first_map = win.screen("map")
        whole = win.area(0, 0, 960, 590)
        win.click(where["1/0/56"])  # the research centre in the middle of the map
        centre = win.wait_for_screen("centre", lambda shot: likeness(shot, first_map, *whole) <= 0.6)
        if likeness(centre, first_map, *whole) > 0.6:
            fail("the research centre did not open from the map (likeness to the map %.2f)" % likeness(centre, first_map, *whole))
        time.sleep(1)
        centre = win.screen("centre")
        win.click(where["2/1/12"])  # the lab's building
        lab = win.wait_for_screen("lab", lambda shot: likeness(shot, centre, *whole) <= 0.8)
        if likeness(lab, centre, *whole) > 0.8:
            fail("the lab did not open over the centre")
        time.sleep(1)
        lab = win.screen("lab")
        win.click(where["-1/100/0/2/10"])  # the first research of the grid
        time.sleep(0.8)
        win.click(where["-1/100/0/3/39"])  # its buy button
        grid_cell = win.area(where["-1/100/0/2/10"][0] - 40, where["-1/100/0/2/10"][1] - 40,
                             where["-1/100/0/2/10"][0] + 40, where["-1/100/0/2/10"][1] + 40)
        bought = win.wait_for_screen("bought", lambda shot: likeness(shot, lab, *grid_cell) <= 0.98, timeout=15)
        if likeness(bought, lab, *grid_cell) > 0.98:
            fail("the research's button did not change when it was bought")
        time.sleep(1)  # the purchase's message goes by itself
        win.click(where["-1/100/200/300"])  # the lab's close button
        time.sleep(1)
        win.quit_through_prompt(where["29000/200"])
    finally:
        win.close()

    coins_after = int(record_line(data, 0).split(";")[1])
    if coins_before - coins_after != 400:
        fail("the research cost %d coins, not its 400" % (coins_before - coins_after))
    print("drive_window: map, research centre, lab, the first research bought for 400 coins (%d left), exit all "
          "seen" % coins_after)


def stored_save(data):
    """Everything the game stores in a data folder: the settings store's rows and the files beside it
    (not the lock file, which holds the pid of whichever game had the folder, nor the trace log)."""
    db = sqlite3.connect(os.path.join(data, "settings.db"))
    rows = dict(db.execute("SELECT key, value FROM settings").fetchall())
    db.close()
    files = {name: open(os.path.join(data, name), "rb").read() for name in sorted(os.listdir(data))
             if name not in ("settings.db", "bedrockly.lock") and not name.startswith(("settings.db-", "bedrockly.log"))}
    return rows, files


def dumped_state(game, data, work):
    """The player record the game reads back from a data folder, as `dump state` prints it."""
    script = os.path.join(work, "dump.txt")
    with open(script, "w") as f:
        f.write("dump state\nquit\n")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    out = run([game, "--headless", "--data", data, "--start", "game", "--planet", "0", "--script", script], env=env, timeout=60)
    if out.returncode != 0:
        fail("the state of %s could not be read: %s" % (data, out.stderr[-2000:]))
    return [line for line in out.stdout.splitlines() if line.startswith("{")][-1]


def record_journey(game, work):
    """A session played with the mouse and keys in the window, recorded, and replayed headless."""
    data = played_data(work, "data")
    start_save = os.path.join(work, "start")
    shutil.copytree(data, start_save)
    probe_data = os.path.join(work, "probe")
    shutil.copytree(data, probe_data)
    where = probe(game, probe_data, "wait 3\nwhere 900/121\ntap 900/121\nwait 1.5\nwhere 1004/2/11\nwhere 900/200\n"
                  "back\nwait 0.5\nwhere 29000/200\nquit\n", ("900/121", "1004/2/11", "900/200", "29000/200"), work)
    recording = os.path.join(work, "session.txt")

    win = Window(game, data, work, ("--start", "game", "--planet", "0", "--record", recording))
    try:
        win.wait_drawn()
        time.sleep(3)
        win.click(where["900/121"])    # the factory panel's tab
        time.sleep(1.5)
        win.click(where["1004/2/11"])  # lock the second mineral
        time.sleep(2)
        # A long stall: the game stopped for two seconds, as a machine that swaps might stop it.
        win.game.send_signal(signal.SIGSTOP)
        time.sleep(2)
        win.game.send_signal(signal.SIGCONT)
        time.sleep(1)
        # A trip to the background: the window unmapped, as a minimised one, and shown again.
        run(["xdotool", "windowunmap", win.window], env=win.env)
        time.sleep(1.5)
        run(["xdotool", "windowmap", win.window], env=win.env)
        time.sleep(3)
        win.key("s")                   # a shake sells what is not locked
        time.sleep(1)
        win.click(where["900/200"])    # the drill area opens the drill upgrades
        time.sleep(1)
        win.quit_through_prompt(where["29000/200"])  # the back key, its prompt and the confirm
    finally:
        win.close()

    text = open(recording).read()
    for command in ("session ", "clock ", "press 0 ", "release 0 ", "shake", "keydown back", "keyup back", "state ",
                    "background", "foreground", "stall "):
        if "\n" + command not in text:
            fail("the recording has no %r line" % command.strip())
    frames = sum(int(line.split()[1]) for line in text.splitlines() if line.startswith("frames "))
    stalled = sum(float(line.split()[1]) for line in text.splitlines() if line.startswith("stall "))
    if stalled < 3:
        fail("the recording names %.1f s of stalls for a game stopped for 2 s and away for 1.5 s" % stalled)

    replay = os.path.join(work, "replay")
    shutil.copytree(start_save, replay)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    out = run([game, "--headless", "--data", replay, "--script", recording], env=env, timeout=120)
    if out.returncode != 0:
        fail("the replay did not follow the recording: " + out.stderr.strip().splitlines()[-1])
    played, replayed = dumped_state(game, data, work), dumped_state(game, replay, work)
    if played != replayed:
        fail("the replay ends in another state than the window's session:\n%s\n%s" % (played, replayed))
    if [l for l in out.stdout.splitlines() if l.startswith("{")][-1] != played:
        fail("the replay's own last state is not the one the window's session stored")
    window_save, replay_save = stored_save(data), stored_save(replay)
    if window_save != replay_save:
        keys = sorted(k for k in set(window_save[0]) | set(replay_save[0]) if window_save[0].get(k) != replay_save[0].get(k))
        names = sorted(n for n in set(window_save[1]) | set(replay_save[1]) if window_save[1].get(n) != replay_save[1].get(n))
        fail("the replay stored another save: keys %s, files %s" % (keys, names))
    print("drive_window: %d frames played by mouse and keys (%.1f s of stalls and time away), recorded, and "
          "replayed headless to the same state at every frame, the same state at the end and the same save"
          % (frames, stalled))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--journey", choices=("mining", "launch", "centre", "record"), default="mining")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xwd"):
        if not shutil.which(tool):
            fail("%s is not installed (scripts/install-deps.sh installs it)" % tool)

    work = tempfile.mkdtemp(prefix="bedrockly-window-")
    try:
        {"mining": mining_journey, "launch": launch_journey, "centre": centre_journey,
         "record": record_journey}[args.journey](args.game, work)
    finally:
        # The screenshots and the game's log stay for whoever looks into a failure, when asked.
        if os.environ.get("BEDROCKLY_KEEP_WINDOW_RUN"):
            print("drive_window: kept " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
