#!/usr/bin/env python3
"""Writes the game's skeletal animations and frame-animation sheets into assets/anim/.

Every armature the mining screen plays has pictures of its own, drawn here (canvas.py paints,
style.py holds the shared look, mining.py the mining screen's armatures), packed into one sheet
per armature that the animation file names, and motion per part: a drill head turns on its
shaft, a worker's legs swing, stones fly off the drill, a cube's lid opens; screens.py does the
same for the title, the prologue and the planet map, center.py for the research centre's hub.
The names of files, armatures and movements are the ones the game code asks for and must not
change.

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
import center
import mining
import screens
from rig import armature_json, check_armature, num

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_OUT = os.path.join(REPO, "assets", "anim")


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
        "Written by `tools/anim/generate.py`; edit the tables there, in `tools/anim/mining.py`,",
        "`tools/anim/screens.py` and `tools/anim/center.py` and run `python3 tools/anim/generate.py`,",
        "never these files. `--check` tells whether this folder still matches (pictures are compared",
        "by their pixels).",
        "",
        "Every file here is looked up by its bare name (\"hero.ExportJson\", \"box_ani0.plist\",",
        "\"event/rain.plist\"), so the game adds `assets/anim/` as a search path after `assets/`.",
        "Each armature (the mining screen's, the title's, the prologue's, the planet map's, the",
        "research centre's) names its own sheet (`NAME_parts.plist` + `NAME_parts.png`), which the",
        "engine loads with the file; `box_ani` uses `box_ani0`, which the mineral panel loads as well.",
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
    arms = screens.armatures() + mining.armatures() + center.armatures()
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
