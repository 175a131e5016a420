"""Rig: the animation tool's model of an armature (parts under parents, movements with keys for
the body and for each part), the checks every armature must pass, and its file text.

Positions are design units with y up, as the engine reads them; a part's offset is where its
picture's pivot sits in its parent's space. A part key's offset and rotation add to the part's,
its scales and opacity multiply, and a key's picture holds until the next key that names one.
"""
import math


def num(v):
    v = round(float(v), 4)
    if v == 0:
        return "0"
    return str(int(v)) if v == int(v) else repr(v)


def pair(a, b):
    return "[%s, %s]" % (num(a), num(b))


class Part:
    """picture: a Picture, a frame name (str), or None for a box (with `size` and `color`) or,
    without a size, an invisible joint that only carries its children."""

    def __init__(self, name, picture=None, at=(0, 0), parent=None, z=0, rotation=0, scale=1, opacity=255,
                 size=None, color=None):
        self.name, self.picture, self.at, self.parent, self.z = name, picture, at, parent, z
        self.rotation, self.opacity = rotation, opacity
        self.scale = scale if isinstance(scale, tuple) else (scale, scale)
        self.size, self.color = size, color

    def frame(self):
        if self.picture is None:
            return ""
        return self.picture if isinstance(self.picture, str) else self.picture.name


def key(t, x=0.0, y=0.0, rotation=0.0, scale=1.0, opacity=255, picture=None):
    """A part key (or, with a single scale, a body key)."""
    sx, sy = scale if isinstance(scale, tuple) else (scale, scale)
    return {"time": t, "x": x, "y": y, "rotation": rotation, "sx": sx, "sy": sy, "opacity": int(round(opacity)),
            "picture": picture}


def hold(duration, **values):
    """A part that keeps one pose all through a movement."""
    return [key(0, **values), key(duration, **values)]


def hidden(duration):
    return hold(duration, opacity=0)


def sampled(duration, fn, steps):
    """Keys at `steps` + 1 even times; fn(u) gives the key's values for u from 0 to 1."""
    return [key(duration * i / steps, **fn(i / steps)) for i in range(steps + 1)]


def staggered(duration, fn, steps, phase):
    """A loop whose own cycle starts at `phase` (0..1) of the movement: fn(u) for u from 0 to 1
    of the part's cycle. Where its cycle starts again the keys jump (two keys at one time), so a
    particle can set off again from where it began; fn should hide it there."""
    keys = []
    wrap = (1 - phase) % 1.0
    times = sorted(set([i / steps for i in range(steps + 1)] + ([wrap] if 0 < wrap < 1 else [])))
    for u in times:
        cycle = (u + phase) % 1.0
        if 0 < wrap < 1 and abs(u - wrap) < 1e-9:
            keys.append(key(duration * u, **fn(1.0)))
            keys.append(key(duration * u, **fn(0.0)))
        elif abs(u - 1) < 1e-9:
            keys.append(key(duration, **fn(phase if phase > 0 else 1.0)))
        else:
            keys.append(key(duration * u, **fn(cycle)))
    return keys


def ease_out(u):
    return 1 - (1 - u) ** 2


def ease_in(u):
    return u * u


def ease_in_out(u):
    return u * u * (3 - 2 * u)


def arc(u, start, end, height):
    """A thrown thing's path: straight from start to end plus a parabola `height` high."""
    return (start[0] + (end[0] - start[0]) * u, start[1] + (end[1] - start[1]) * u + 4 * height * u * (1 - u))


class Move:
    def __init__(self, name, duration, loop, body=None, parts=None, family=None, ends_hidden=False):
        self.name, self.duration, self.loop = name, duration, loop
        self.body = body or []
        self.parts = parts or {}
        self.family = family            # (pattern, first, last, what) for movements made per level
        self.ends_hidden = ends_hidden  # nothing may show on its last frame (it is never removed)


def family(pattern, count, duration, loop, make, what):
    """One movement per level, named as the game formats it ("ani%02d" % level)."""
    moves = []
    for n in range(count):
        d = duration(n) if callable(duration) else duration
        body, parts = make(n, d)
        moves.append(Move(pattern % n, d, loop, body, parts, family=(pattern, 0, count - 1, what)))
    return moves


class Armature:
    def __init__(self, name, size, parts, moves, screens, sheet=None):
        self.name, self.size, self.parts, self.moves, self.screens = name, size, parts, moves, screens
        self.sheet = sheet  # (plist name, [Picture]) or None

    @property
    def file(self):
        return self.name + ".ExportJson"


# --- checks ---------------------------------------------------------------------------------

def _same(a, b):
    return (abs(a["x"] - b["x"]) < 1e-6 and abs(a["y"] - b["y"]) < 1e-6 and abs(a["sx"] - b["sx"]) < 1e-6
            and abs(a["sy"] - b["sy"]) < 1e-6 and a["opacity"] == b["opacity"]
            and abs((a["rotation"] - b["rotation"] + 180) % 360 - 180) < 1e-6)


def check_armature(arm, frames):
    """`frames`: every sheet frame name the armature may show."""
    pictures = {p.name: p for p in (arm.sheet[1] if arm.sheet else [])}
    names = [p.name for p in arm.parts]
    assert len(set(names)) == len(names), "%s: a part name appears twice" % arm.name
    for p in arm.parts:
        assert p.parent is None or p.parent in names, "%s: %s hangs from no part" % (arm.name, p.name)
        if p.frame():
            assert p.frame() in frames, "%s: %s shows %s, which no sheet has" % (arm.name, p.name, p.frame())
    moves = [m.name for m in arm.moves]
    assert len(set(moves)) == len(moves), "%s: a movement name appears twice" % arm.name
    for m in arm.moves:
        where = "%s.%s" % (arm.name, m.name)
        assert m.duration > 0, where
        tracks = [("body", m.body)] + sorted(m.parts.items())
        for part, keys in tracks:
            if not keys:
                continue
            assert part == "body" or part in names, "%s: keys for %s, which is no part" % (where, part)
            times = [k["time"] for k in keys]
            assert times == sorted(times) and times[0] == 0, "%s.%s: keys must start at 0 and run in order" % (where, part)
            assert times[-1] <= m.duration + 1e-9, "%s.%s: a key past the end" % (where, part)
            if m.loop:
                assert abs(times[-1] - m.duration) < 1e-9, "%s.%s: a loop's keys must reach its end" % (where, part)
                # A part hidden at both ends may jump there unseen (a particle setting off again).
                unseen = keys[0]["opacity"] == 0 and keys[-1]["opacity"] == 0
                assert unseen or _same(keys[0], keys[-1]), "%s.%s: a loop must end where it starts" % (where, part)
            for k in keys:
                if k["picture"]:
                    assert k["picture"] in frames, "%s.%s: %s is in no sheet" % (where, part, k["picture"])
                    # A part keeps its size and pivot whatever it shows: a picture of another
                    # shape would be stretched into it.
                    rest = next(p.picture for p in arm.parts if p.name == part)
                    new = pictures.get(k["picture"])
                    assert not isinstance(rest, str) and rest is not None and new is not None and \
                        (new.w, new.h, new.pivot) == (rest.w, rest.h, rest.pivot), \
                        "%s.%s: %s is not the shape of the part's own picture" % (where, part, k["picture"])
        if m.ends_hidden:
            shown = [p.name for p in arm.parts if displayed_opacity(arm, m, p.name, m.duration) > 0 and drawn(p)]
            assert body_at(m, m.duration)["opacity"] == 0 or not shown, "%s: still shows %s at its end" % (where, shown)


def drawn(part):
    return bool(part.frame()) or part.size is not None


def _track_at(keys, t):
    if not keys:
        return key(t)
    after = [k for k in keys if k["time"] > t]
    if not after:
        return keys[-1]
    nxt = after[0]
    i = keys.index(nxt)
    if i == 0:
        return keys[0]
    prev = keys[i - 1]
    f = (t - prev["time"]) / (nxt["time"] - prev["time"])
    out = {n: prev[n] + (nxt[n] - prev[n]) * f for n in ("x", "y", "rotation", "sx", "sy", "opacity")}
    return out


def body_at(move, t):
    return _track_at(move.body, t)


def displayed_opacity(arm, move, part_name, t):
    parts = {p.name: p for p in arm.parts}
    op = 1.0
    name = part_name
    while name is not None:
        p = parts[name]
        op *= p.opacity / 255 * _track_at(move.parts.get(name, []), t)["opacity"] / 255
        name = p.parent
    return op


# --- file text ------------------------------------------------------------------------------

def part_json(p):
    fields = ['"name": "%s"' % p.name]
    if p.parent:
        fields.append('"parent": "%s"' % p.parent)
    frame = p.frame()
    if frame:
        fields.append('"picture": "%s"' % frame)
    fields.append('"offset": %s' % pair(*p.at))
    picture = p.picture if not isinstance(p.picture, (str, type(None))) else None
    if picture is not None:
        if picture.anchor() != (0.5, 0.5):
            fields.append('"anchor": %s' % pair(*picture.anchor()))
        fields.append('"size": %s' % pair(picture.w, picture.h))
    elif p.size is not None:
        fields.append('"size": %s' % pair(*p.size))
    else:
        fields.append('"size": [0, 0]')
    if p.rotation:
        fields.append('"rotation": %s' % num(p.rotation))
    if p.scale != (1, 1):
        fields.append('"scale": %s' % (num(p.scale[0]) if p.scale[0] == p.scale[1] else pair(*p.scale)))
    if p.opacity != 255:
        fields.append('"opacity": %d' % p.opacity)
    if p.z:
        fields.append('"z": %s' % num(p.z))
    if p.color is not None:
        fields.append('"color": [%d, %d, %d]' % tuple(p.color))
    return "{" + ", ".join(fields) + "}"


def key_json(k, body=False):
    fields = ['"time": %s' % num(k["time"])]
    if k["x"] or k["y"]:
        fields.append('"offset": %s' % pair(k["x"], k["y"]))
    if k["rotation"]:
        fields.append('"rotation": %s' % num(k["rotation"]))
    if body:
        if k["sx"] != 1:
            fields.append('"scale": %s' % num(k["sx"]))
    elif (k["sx"], k["sy"]) != (1, 1):
        fields.append('"scale": %s' % (num(k["sx"]) if k["sx"] == k["sy"] else pair(k["sx"], k["sy"])))
    if k["opacity"] != 255:
        fields.append('"opacity": %d' % k["opacity"])
    if k["picture"] is not None:
        fields.append('"picture": "%s"' % k["picture"])
    return "{" + ", ".join(fields) + "}"


# How far a dropped key may sit from the line its neighbours draw: well under what a player
# could see (a hundredth of a design unit or degree, half a step of opacity).
_LEAN_TOLERANCE = {"x": 0.01, "y": 0.01, "rotation": 0.01, "sx": 0.0005, "sy": 0.0005, "opacity": 0.5}


def _on_line(a, k, b):
    if k["picture"] is not None or b["time"] == a["time"]:
        return False
    f = (k["time"] - a["time"]) / (b["time"] - a["time"])
    return all(abs(a[n] + (b[n] - a[n]) * f - k[n]) <= tol for n, tol in _LEAN_TOLERANCE.items())


def lean(keys):
    """The keys without those that linear interpolation between the kept ones gives back: the
    engine interpolates linearly, so what it shows is unchanged and the file is read faster."""
    if len(keys) < 3:
        return list(keys)
    kept = [keys[0]]
    skipped = []
    for i in range(1, len(keys) - 1):
        nxt = keys[i + 1]
        if all(_on_line(kept[-1], k, nxt) for k in skipped + [keys[i]]):
            skipped.append(keys[i])
        else:
            kept.append(keys[i])
            skipped = []
    kept.append(keys[-1])
    return kept


def armature_json(arm):
    lines = ['{', '  "name": "%s",' % arm.name, '  "size": %s,' % pair(*arm.size), '  "parts": [']
    lines.append(",\n".join("    " + part_json(p) for p in arm.parts))
    lines.append('  ],')
    if arm.sheet:
        lines.append('  "sheet": "%s",' % arm.sheet[0])
    lines.append('  "movements": [')
    moves = []
    order = {p.name: i for i, p in enumerate(arm.parts)}
    for m in arm.moves:
        head = '    {"name": "%s", "duration": %s, "loop": %s' % (m.name, num(m.duration), "true" if m.loop else "false")
        body = ""
        if m.body:
            body = ', "keys": [\n      %s]' % ",\n      ".join(key_json(k, True) for k in lean(m.body))
        tracks = ""
        if m.parts:
            items = sorted(m.parts.items(), key=lambda kv: order[kv[0]])
            tracks = ', "parts": {\n' + ",\n".join(
                '      "%s": [%s]' % (name, ", ".join(key_json(k) for k in lean(keys))) for name, keys in items) + "}"
        moves.append(head + body + tracks + "}")
    lines.append(",\n".join(moves))
    lines += ['  ]', '}', '']
    return "\n".join(lines)
