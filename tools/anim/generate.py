#!/usr/bin/env python3
"""Writes the game's skeletal animations and frame-animation sheets into assets/anim/.

Every armature the mining screen plays has pictures of its own, drawn here (canvas.py paints,
style.py holds the shared look, mining.py the mining screen's armatures), packed into one sheet
per armature that the animation file names, and motion per part: a drill head turns on its
shaft, a worker's legs swing, stones fly off the drill, a cube's lid opens. The screens that are
not built yet (title, prologue, planet map, research centre) keep coloured boxes, sized and
placed as their art will be. The names of files, armatures and movements are the ones the game
code asks for and must not change.

    python3 tools/anim/generate.py                 # (re)write assets/anim/
    python3 tools/anim/generate.py --check         # exit 1 when assets/anim/ differs

Everything in assets/anim/ is looked up by its bare name ("hero.ExportJson", "box_ani0.plist",
"event/rain.plist"), so the game adds assets/anim/ as a search path after assets/.

Where one file shows different things in different movements (the planet map's planets and its
walker), each thing hangs from a joint of its own and every movement hides the joints of the others.
"""
import argparse
import os
import sys
import tempfile

from canvas import pack, png_rows
import mining
from rig import Armature, Move, Part, check_armature, hidden, key, num
from rig import armature_json

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_OUT = os.path.join(REPO, "assets", "anim")

# Colours of the boxes of the screens not built yet.
STEEL = (120, 140, 165)
STEEL_DARK = (70, 80, 100)
GLASS = (120, 220, 250)
GOLD = (245, 200, 60)
ORANGE = (245, 140, 40)
GREEN = (70, 150, 90)
WHITE = (235, 235, 240)
YELLOW = (250, 230, 90)
BROWN = (140, 100, 60)


# --- boxes for the screens not built yet -------------------------------------------------------

def part(name, x, y, w, h, rgb):
    return (name, x, y, w, h, rgb)


def Key(time, x=0.0, y=0.0, scale=1.0, rotation=0.0, opacity=255):
    return key(time, x, y, rotation, scale, opacity)


class Looks:
    """Boxes grouped in looks; a movement's body keys place its look, the other looks are hidden."""

    def __init__(self, name, size, looks, moves, screens):
        parts = []
        for look, boxes in looks:
            parts.append(Part(look))
            parts += [Part(n, None, (x, y), parent=look, size=(w, h), color=rgb) for n, x, y, w, h, rgb in boxes]
        built = []
        for m in moves:
            shown = m.look or looks[0][0]
            tracks = {look: hidden(m.duration) for look, _ in looks if look != shown}
            built.append(Move(m.name, m.duration, m.loop, m.keys, tracks))
        self.armature = Armature(name, size, parts, built, screens)


class BoxMove:
    def __init__(self, name, duration, loop, keys, look=None):
        self.name, self.duration, self.loop, self.keys, self.look = name, duration, loop, keys, look


def pulse(duration, x=0.0, y=0.0, scale=1.0, grow=0.03, rise=0.0, dim=255):
    """A loop that breathes: a little bigger, a little higher and a little dimmer half-way."""
    return [Key(0, x, y, scale), Key(duration / 2, x, y + rise, scale * (1 + grow), opacity=dim),
            Key(duration, x, y, scale)]


def title2():
    logo = [part("plate", 0, 150, 540, 130, STEEL_DARK), part("band", 0, 150, 500, 84, GOLD),
            part("band_shine", -150, 170, 120, 20, WHITE),
            part("planet", 0, -90, 250, 210, BROWN), part("crust", 0, -10, 250, 30, GREEN),
            part("drill", 0, -215, 46, 80, STEEL), part("tip", 0, -265, 18, 24, STEEL_DARK)]
    moves = [
        # The logo drops in; the scene switches to the idle loop when this completes.
        BoxMove("ani_00", 2.0, False, [Key(0, 0, 420, 0.6, opacity=0), Key(1.2, 0, -20, 1.05),
                                    Key(1.6, 0, 8, 0.98), Key(2.0, 0, 0, 1.0)]),
        # Idle; its first loop completing is what lets the player start.
        BoxMove("ani_02", 2.0, True, pulse(2.0, grow=0.02, rise=8)),
    ]
    return Looks("title2", (600, 560), [("logo", logo)], moves, "title screen")


def op2():
    ship = [part("hull", 0, 0, 170, 54, STEEL), part("cockpit", 35, 36, 56, 30, GLASS),
            part("fin", -60, 34, 36, 30, STEEL_DARK), part("flame", -105, 0, 44, 26, ORANGE),
            part("cargo_pod", 0, -36, 90, 22, STEEL_DARK)]
    moves = [
        # Runs under the four captions (16 s), crossing the lower half of the screen.
        BoxMove("ani01", 16.0, False, [Key(0, -560, -150), Key(4, -300, -110, rotation=-3),
                                    Key(8, -40, -140), Key(12, 180, -100, rotation=3),
                                    Key(16, 300, -120)]),
        # The closing flight away; the scene leaves for the map on its first event.
        BoxMove("ani02", 2.5, False, [Key(0, 300, -120), Key(0.8, 380, -40, 0.9, -8),
                                   Key(2.5, 720, 380, 0.3, -15, 0)]),
    ]
    return Looks("op2", (220, 110), [("ship", ship)], moves, "prologue")


# Planet hot areas of the map (lower-left corner and size), turned into centres relative to the
# middle of the screen, where the map armature stands.
MAP_PLANETS = [((398, 417), (130, 130), (90, 170, 230)), ((16, 40), (240, 220), (200, 120, 70)),
               ((133, 330), (150, 150), (120, 200, 120)), ((621, 422), (190, 160), (210, 90, 170)),
               ((599, 0), (360, 270), (230, 200, 110))]


def map_centre(corner, size):
    return (corner[0] + size[0] / 2 - 480, corner[1] + size[1] / 2 - 320)


def mainmap():
    planets = []
    for i, (corner, size, rgb) in enumerate(MAP_PLANETS):
        cx, cy = map_centre(corner, size)
        d = min(size) * 0.8
        planets += [part("planet%d" % (i + 1), cx, cy, d, d, rgb),
                    part("planet%d_ring" % (i + 1), cx, cy - d * 0.1, d * 1.3, d * 0.14, WHITE),
                    part("planet%d_light" % (i + 1), cx - d * 0.22, cy + d * 0.22, d * 0.22, d * 0.22, WHITE)]
    cx, cy = map_centre((364, 182), (220, 220))
    planets += [part("centre", cx, cy, 170, 120, STEEL), part("centre_dome", cx, cy + 70, 90, 40, GLASS),
                part("centre_mast", cx, cy + 110, 12, 50, STEEL_DARK)]
    walker = [part("legs", 0, -26, 26, 16, STEEL_DARK), part("suit", 0, 0, 32, 40, ORANGE),
              part("pack", -20, 2, 12, 28, STEEL), part("helmet", 0, 32, 32, 28, WHITE),
              part("visor", 5, 32, 20, 12, GLASS)]

    def zoom(i):
        # Flies into the chosen planet: it grows and comes to the middle of the screen.
        cx, cy = map_centre(*MAP_PLANETS[i][:2])
        return [Key(0), Key(0.8, -cx * 0.75, -cy * 0.75, 2.2), Key(1.2, -cx, -cy, 2.6, opacity=0)]

    moves = [BoxMove("ani0", 4.0, True, pulse(4.0, grow=0.01, rise=4, dim=235))]
    moves += [BoxMove("ani%d" % (i + 1), 1.2, False, zoom(i)) for i in range(5)]
    # The little explorer; the map moves him to and fro itself, this is his step.
    moves.append(BoxMove("ani6", 0.6, True, [Key(0), Key(0.3, 0, 5), Key(0.6)], look="walker"))
    return Looks("mainmap", (960, 640), [("planets", planets), ("walker", walker)], moves, "planet map")


def ui2():
    # The research centre's buildings, each over the touch area that opens its pop-up.
    def at(corner, size):
        return map_centre(corner, size)

    lab, info, mission = at((0, 34), (300, 400)), at((351, 271), (250, 200)), at((293, 0), (370, 220))
    history, exchange = at((787, 403), (100, 120)), at((780, 0), (180, 350))
    hub = [part("lab", lab[0], lab[1], 260, 340, (60, 150, 150)),
           part("lab_window", lab[0], lab[1] + 60, 180, 90, GLASS),
           part("info", info[0], info[1], 220, 170, STEEL_DARK),
           part("info_screen", info[0], info[1] + 8, 180, 110, (90, 200, 140)),
           part("mission", mission[0], mission[1], 330, 190, BROWN),
           part("mission_board", mission[0], mission[1] + 10, 270, 120, (230, 210, 160)),
           part("history", history[0], history[1], 90, 110, STEEL),
           part("history_light", history[0], history[1] + 40, 30, 20, YELLOW),
           part("exchange", exchange[0], exchange[1], 160, 320, GREEN),
           part("exchange_sign", exchange[0], exchange[1] + 110, 120, 40, GOLD)]
    moves = [BoxMove("ani_center", 3.0, True, pulse(3.0, grow=0, rise=3, dim=215))]
    return Looks("ui2", (960, 640), [("hub", hub)], moves, "research centre")


BOXES = [title2, op2, mainmap, ui2]


# --- the files ----------------------------------------------------------------------------

def sheet_json(texture, rects):
    body = ",\n".join('    "%s": [%d, %d, %d, %d]' % (name, *r) for name, r in rects.items())
    return '{\n  "texture": "%s",\n  "frames": {\n%s\n  }\n}\n' % (texture, body)


def picture_sheet(plist, pictures):
    """{file: bytes} of one sheet and its picture, and the names of its frames."""
    base = plist[:-len(".plist")]
    names = [p.name for p in pictures]
    assert len(set(names)) == len(names), "%s: a picture name appears twice" % plist
    png, rects = pack([(p.name, p.render()) for p in pictures])
    return {base + ".png": png, plist: sheet_json(base + ".png", rects).encode()}, set(rects)


def describe_moves(arm):
    out, seen = [], set()
    for m in arm.moves:
        flag = "loop" if m.loop else "once"
        if m.family:
            pattern, first, last, what = m.family
            if pattern in seen:
                continue
            seen.add(pattern)
            same = [x for x in arm.moves if x.family and x.family[0] == pattern]
            durations = sorted({x.duration for x in same})
            if len(durations) == 1:
                span = "%s s" % num(durations[0])
            else:
                span = "%s s to %s s" % (num(same[0].duration), num(same[-1].duration))
            out.append("`%s`–`%s` (one per %s) %s %s" % (pattern % first, pattern % last, what, span, flag))
        else:
            out.append("`%s` %s s %s" % (m.name, num(m.duration), flag))
    return "; ".join(out)


def readme(arms):
    lines = [
        "# Animations",
        "",
        "Written by `tools/anim/generate.py`; edit the tables there and in `tools/anim/mining.py` and",
        "run `python3 tools/anim/generate.py`, never these files. `--check` tells whether this folder",
        "still matches (pictures are compared by their pixels).",
        "",
        "Every file here is looked up by its bare name (\"hero.ExportJson\", \"box_ani0.plist\",",
        "\"event/rain.plist\"), so the game adds `assets/anim/` as a search path after `assets/`.",
        "Each mining-screen armature names its own sheet (`NAME_parts.plist` + `NAME_parts.png`),",
        "which the engine loads with the file; `box_ani` uses `box_ani0`, which the mineral panel",
        "loads as well. The title, prologue, planet map and research centre are coloured boxes.",
        "",
        "\"once\" movements report Complete at their end and hold the last pose; \"loop\" movements",
        "report LoopComplete at the end of every round.",
        "",
        "## Armatures",
        "",
    ]
    for arm in arms:
        lines.append("- `%s` (%s): %s." % (arm.file, arm.screens, describe_moves(arm)))
    lines += ["", "## Sheets", ""]
    for arm in arms:
        if arm.sheet:
            plist = arm.sheet[0]
            lines.append("- `%s` + `%s.png`: the %d pictures of `%s`%s." % (
                plist, plist[:-len(".plist")], len(arm.sheet[1]), arm.name,
                " (the mineral panel loads it too)" if arm.name == "box_ani" else ""))
    for base, count, w, h, _, who in mining.FRAME_ANIMATIONS:
        lines.append("- `%s.plist` + `%s.png`: frames `%s00.png`–`%s%02d.png`, %d × %d each; %s."
                     % (base, base, base, base, count - 1, w, h, who))
    lines.append("")
    return "\n".join(lines)


def build():
    arms = [make().armature for make in BOXES[:3]] + mining.armatures() + [BOXES[3]().armature]
    files = {}
    for arm in arms:
        frames = set()
        if arm.sheet:
            sheet_files, frames = picture_sheet(*arm.sheet)
            for name, data in sheet_files.items():
                assert name not in files or files[name] == data, "%s written twice" % name
                files[name] = data
        check_armature(arm, frames)
        files[arm.file] = armature_json(arm).encode()
    for base, count, w, h, draw, _ in mining.FRAME_ANIMATIONS:
        frames = [draw(k) for k in range(count)]
        # Side by side and touching: a frame is always shown whole, so nothing bleeds in.
        png, rects = pack([("%s%02d.png" % (base, k), c) for k, c in enumerate(frames)], width=w * count, pad=0)
        files[base + ".png"] = png
        files[base + ".plist"] = sheet_json(base + ".png", rects).encode()
    files["README.md"] = readme(arms).encode()
    return files


def write(files, out):
    for name, data in files.items():
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def present(out):
    found = set()
    for folder, _, names in os.walk(out):
        for n in names:
            found.add(os.path.relpath(os.path.join(folder, n), out).replace(os.sep, "/"))
    return found


def same_file(name, a, b):
    """Pictures by their pixels (the compressed bytes depend on the zlib build), with one level
    of slack a channel for the last bit of the maths library's sines; everything else by bytes."""
    if not name.endswith(".png"):
        return a == b
    try:
        wa, ha, ra = png_rows(a)
        wb, hb, rb = png_rows(b)
    except Exception:
        return a == b
    if (wa, ha) != (wb, hb):
        return False
    for x, y in zip(ra, rb):
        if x != y and any(abs(p - q) > 1 for p, q in zip(x, y)):
            return False
    return True


def check(files, out):
    with tempfile.TemporaryDirectory() as tmp:
        write(files, tmp)
        expected = present(tmp)
        actual = present(out) if os.path.isdir(out) else set()
        problems = ["missing: %s" % n for n in sorted(expected - actual)]
        problems += ["not written by the generator: %s" % n for n in sorted(actual - expected)]
        for n in sorted(expected & actual):
            with open(os.path.join(tmp, n), "rb") as a, open(os.path.join(out, n), "rb") as b:
                if not same_file(n, a.read(), b.read()):
                    problems.append("differs: %s" % n)
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=DEFAULT_OUT, help="folder to write (default assets/anim)")
    ap.add_argument("--check", action="store_true", help="compare with the folder instead of writing")
    args = ap.parse_args()
    files = build()
    if args.check:
        problems = check(files, args.out)
        for p in problems:
            print(p)
        if problems:
            print("%s is out of date: run python3 tools/anim/generate.py" % args.out)
            return 1
        print("%d files in %s match" % (len(files), args.out))
        return 0
    for stale in sorted(present(args.out) - set(files)) if os.path.isdir(args.out) else []:
        os.remove(os.path.join(args.out, stale))
    write(files, args.out)
    print("wrote %d files into %s" % (len(files), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
