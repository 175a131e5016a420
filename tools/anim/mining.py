"""The mining screen's armatures and frame animations: their pictures and their motion.

Each armature's position is the point the game places it at; the comments say where that is on
screen, because the motion is laid out against it (the ship lands on the ground at its position,
the spaceship's looks stand where the event's touch areas are). Durations are the ones the game
waits for, so they must not change.
"""
import math
import os

from rig import (Armature, Move, Part, arc, ease_in, ease_in_out, ease_out, family, hidden, hold, key, sampled,
                 staggered)
from style import *  # noqa: F401,F403 - the palette and the pieces

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TABLES = os.path.join(REPO, "assets")

WORKER_KINDS = 6  # kind 0 plain, kinds 1-5 from the five worker researches


def level_count(table):
    with open(os.path.join(TABLES, table + ".dat"), encoding="utf-8") as f:
        return int(f.readline().strip())


def flicker(duration, steps, pictures, scale_from=1.0, scale_to=1.0, jitter=0.08, opacity=255, opacity_to=None):
    """A flame or spark that swaps pictures every step and trembles in length."""
    keys = []
    for i in range(steps + 1):
        u = i / steps
        s = scale_from + (scale_to - scale_from) * u
        wob = jitter if i % 2 else -jitter
        if i in (0, steps):
            wob = 0
        op = opacity if opacity_to is None else opacity + (opacity_to - opacity) * u
        keys.append(key(duration * u, scale=(1 - wob * 0.5, s * (1 + wob)), opacity=op,
                        picture=pictures[i % len(pictures)]))
    return keys


# --- drill-ship -------------------------------------------------------------------------------
# Stands on the ground at (230, 120). Lands (1.5 s) when the screen opens, takes off (1.5 s)
# when the player leaves; the scene changes when the take-off completes.

def ship_pictures():
    def hull(p):
        body = Union(Ellipse(52, 46, 40, 38), RoundRect(12, 46, 80, 62, (0, 0, 8, 8)))
        p.lit(body, STEEL_LIGHT, shine=0.55, edge=2.2)
        # Panel seams and rivets.
        p.line([(14, 70), (90, 70)], 1.2, STEEL_DARK)
        for x in range(20, 90, 12):
            bolt(p, x, 66, 1.1)
        band = RoundRect(12, 84, 80, 10, 0)
        p.ink(band, 1.0)
        hazard_band(p, 12, 84, 80, 10)
        # The porthole with its steel ring.
        p.lit(Ellipse(38, 44, 15), STEEL, shine=0.4, edge=1.4)
        glass(p, Ellipse(38, 44, 10), outline=1.5)
        # The cargo hatch the miners use, on the side they walk from.
        hatch = RoundRect(64, 32, 20, 30, 4)
        p.lit(hatch, STEEL, shine=0.3, edge=1.2)
        p.fill(RoundRect(66, 36, 16, 4, 1), darker(STEEL, 0.4))
        p.fill(RoundRect(78, 46, 3, 7, 1), HAZARD_YELLOW)
        # The engine skirt with two nozzles.
        skirt = Poly([(8, 104), (96, 104), (88, 118), (16, 118)])
        p.lit(skirt, STEEL, shine=0.3, edge=1.4)
        for x in (30, 74):
            p.lit(Poly([(x - 9, 112), (x + 9, 112), (x + 12, 122), (x - 12, 122)]), STEEL_DARK, outline=1.5,
                  shine=0.35, edge=1.0)
            p.fill(Ellipse(x, 121.5, 9, 1.6), (255, 150, 60))
        p.fill(RoundRect(40, 107, 24, 3, 1), HAZARD)

    def leg(p):
        # Drawn as the left leg: from the hip (top right) down and out to the foot pad.
        p.line([(38, 5), (12, 46)], 7, STEEL_LIGHT, outline=2)
        p.line([(37, 6), (13, 44)], 2.4, STEEL_SHINE, opacity=0.7)
        p.line([(34, 28), (20, 36)], 4, STEEL, outline=1.5)
        p.lit(Ellipse(38, 5, 4.5), STEEL_DARK, outline=1.5, shine=0.3, edge=0.8)
        p.lit(RoundRect(2, 45, 22, 7, 3), STEEL_DARK, outline=2, shine=0.4, edge=1.0)
        p.fill(RoundRect(4, 46, 18, 2, 1), HAZARD, 0.9)

    def fire(phase):
        return lambda p: flame(p, 11, 1, 16, 44, flicker=phase)

    def dust(p):
        puff(p, 28, 20, 15, (196, 170, 140), outline=1.5)

    def shadow(p):
        p.fill(Ellipse(60, 7, 58, 6), (8, 12, 26, 150))
        p.fill(Ellipse(60, 7, 40, 4), (8, 12, 26, 90))

    def antenna(p):
        p.line([(6, 30), (6, 8)], 2.4, STEEL_LIGHT, outline=1)
        p.lit(RoundRect(1, 26, 10, 6, 2), STEEL, outline=1, shine=0.3, edge=0.6)

    def beacon(p):
        p.glow(8, 8, 8, (255, 90, 60), 0.9)
        p.fill(Ellipse(8, 8, 3.2).grown(1), INK)
        p.fill(Ellipse(8, 8, 3.2), (255, 120, 90))
        p.fill(Ellipse(7, 7, 1.2), (255, 240, 230))

    return {
        "hull": Picture("drill_build2/hull.png", 104, 124, hull, pivot=(52, 120)),
        "leg": Picture("drill_build2/leg.png", 44, 56, leg, pivot=(38, 5)),
        "flame_a": Picture("drill_build2/flame_a.png", 22, 48, fire(0.0), pivot=(11, 1)),
        "flame_b": Picture("drill_build2/flame_b.png", 22, 48, fire(1.0), pivot=(11, 1)),
        "dust": Picture("drill_build2/dust.png", 56, 40, dust, pivot=(28, 32)),
        "shadow": Picture("drill_build2/shadow.png", 120, 14, shadow),
        "antenna": Picture("drill_build2/antenna.png", 12, 34, antenna, pivot=(6, 32)),
        "beacon": Picture("drill_build2/beacon.png", 16, 16, beacon),
    }


def drill_build2():
    pic = ship_pictures()
    hip = 50  # height of the leg joints above the ground: the feet reach it
    parts = [
        Part("shadow", pic["shadow"], (0, 2), z=-3),
        Part("ship"),
        Part("leg_back_left", pic["leg"], (-26, hip + 4), parent="ship", z=-2, scale=0.9),
        Part("leg_back_right", pic["leg"], (26, hip + 4), parent="ship", z=-2, scale=(-0.9, 0.9)),
        Part("flame_left", pic["flame_a"], (-22, 33), parent="ship", z=-1),
        Part("flame_right", pic["flame_b"], (22, 33), parent="ship", z=-1),
        Part("hull", pic["hull"], (0, 30), parent="ship"),
        Part("antenna", pic["antenna"], (-18, 112), parent="hull", z=-1),
        Part("beacon", pic["beacon"], (-18, 146), parent="hull", z=1),
        Part("leg_left", pic["leg"], (-36, hip), parent="ship", z=1),
        Part("leg_right", pic["leg"], (36, hip), parent="ship", z=1, scale=(-1, 1)),
        Part("dust_left", pic["dust"], (-48, 0), z=2),
        Part("dust_right", pic["dust"], (48, 0), z=2, scale=(-1, 1)),
    ]
    flames = (pic["flame_a"].name, pic["flame_b"].name)
    d = 1.5
    down, fold = 1.15, 34  # touchdown time; how far the legs turn in when stowed

    def legs(angles):
        # angles: [(time, how far stowed 0..1)]; stowed legs hang in under the hull, shortened.
        out = {}
        for name, sign in (("leg_left", -1), ("leg_back_left", -1), ("leg_right", 1), ("leg_back_right", 1)):
            out[name] = [key(t, rotation=sign * fold * s, scale=(1, 1 - 0.2 * s)) for t, s in angles]
        return out

    def dust(times, spread, peak=230):
        t0, t1, t2 = times
        out = {}
        for name, side in (("dust_left", -1), ("dust_right", 1)):
            out[name] = [key(0, opacity=0), key(t0, opacity=0, scale=0.4),
                         key(t1, x=side * spread * 0.4, y=2, scale=1.3, opacity=peak),
                         key(t2, x=side * spread, y=10, scale=2.1, opacity=0), key(d, x=side * spread, y=10, opacity=0)]
        return out

    def blink(period, on_at_end=True):
        keys, t, on = [], 0.0, True
        while t < d - 1e-9:
            keys += [key(t, opacity=255 if on else 40)]
            t += period / 2
            on = not on
        return keys + [key(d, opacity=255 if on_at_end else 40)]

    # Landing: falls in from above the screen, brakes on its jets, puts its legs out, touches down
    # with a squash and a puff of dust, and settles.
    land = {"ship": sampled(down, lambda u: {"y": 560 * (1 - ease_out(u))}, 23) + [key(d)],
            "hull": [key(0), key(down), key(down + 0.07, scale=(1.05, 0.93)), key(down + 0.2, scale=(0.98, 1.02)),
                     key(d)],
            "shadow": [key(0, scale=0.3, opacity=0), key(0.5, scale=0.45, opacity=40), key(down, opacity=255), key(d)],
            "beacon": blink(0.3)}
    land.update(legs([(0, 1), (0.55, 1), (0.95, 0), (d, 0)]))
    land.update(dust((down - 0.05, down + 0.1, d), 26))
    for name in ("flame_left", "flame_right"):
        land[name] = flicker(down + 0.1, 25, flames if name == "flame_left" else flames[::-1], 1.25, 0.45,
                             opacity=255, opacity_to=0) + [key(d, opacity=0)]

    # Take-off: jets light, the ship crouches and kicks up dust, lifts off, stows its legs and
    # climbs out of the top of the screen; the scene changes when this completes.
    lift = 0.35
    rise = sampled(d - lift, lambda u: {"y": 700 * ease_in(u)}, 20)
    up = {"ship": [key(0)] + [dict(k, time=k["time"] + lift) for k in rise],
          "hull": [key(0), key(0.2, scale=(1.04, 0.95)), key(lift, scale=(0.97, 1.04)), key(0.6), key(d)],
          "shadow": [key(0), key(lift), key(0.9, scale=0.35, opacity=0), key(d, opacity=0)],
          "beacon": blink(0.2)}
    up.update(legs([(0, 0), (0.5, 0), (0.8, 1), (d, 1)]))
    up.update(dust((0.05, 0.3, 1.0), 34, 240))
    for name in ("flame_left", "flame_right"):
        up[name] = [key(0, scale=(1, 0.2), opacity=0, picture=flames[0])] + \
            [dict(k, time=k["time"] + 0.1) for k in flicker(d - 0.1, 28, flames if name == "flame_left" else flames[::-1],
                                                               0.6, 1.5)]
    moves = [Move("ani01", d, False, parts=land), Move("ani03", d, False, parts=up)]
    return Armature("drill_build2", (140, 200), parts, moves, "mining screen (drill-ship)",
                    sheet=("drill_build2_parts.plist", list(pic.values())))


# --- workers ----------------------------------------------------------------------------------
# Walk between the buildings (660, 130) and the ship (330, 130), moved there by the scene in 2 s;
# "ani_K_01" goes out to the ship (facing left, a pick on the shoulder), "ani_K_02" comes back
# with a crate of ore held up. K is the worker's kind: each kind wears its own suit.

WORKER_LOOKS = [
    # suit, trim, helmet, visor or face, pack
    {"suit": HAZARD, "trim": HAZARD_YELLOW, "helmet": HAZARD_YELLOW, "hat": "hard", "pack": None},
    {"suit": (64, 116, 206), "trim": WHITE, "helmet": WHITE, "hat": "lamp", "pack": None},
    {"suit": (58, 158, 92), "trim": (200, 240, 200), "helmet": GLASS, "hat": "bubble", "pack": "tank"},
    {"suit": (200, 62, 50), "trim": STEEL_SHINE, "helmet": STEEL_LIGHT, "hat": "visor", "pack": "big"},
    {"suit": (140, 92, 206), "trim": (120, 240, 230), "helmet": (180, 150, 240), "hat": "crystal", "pack": "tank"},
    {"suit": (52, 56, 70), "trim": GOLD, "helmet": GOLD, "hat": "elite", "pack": "jet"},
]


def worker_pictures():
    pics = {}

    def torso(look):
        def draw(p):
            body = RoundRect(3, 3, 16, 22, (6, 6, 3, 3))
            p.lit(body, look["suit"], outline=1, shine=0.45, edge=1.0)
            p.fill(RoundRect(3, 18, 16, 3, 0), darker(look["suit"], 0.45), clip=body)   # belt
            p.fill(RoundRect(9, 18.5, 4, 2, 0.5), GOLD)
            p.fill(RoundRect(11, 6, 2, 11, 0.5), look["trim"], clip=body)              # zip / stripe
            p.fill(RoundRect(5, 8, 4, 3, 1), look["trim"], clip=body)                  # badge
        return draw

    def head(look):
        hat = look["hat"]

        def draw(p):
            face = Ellipse(11, 13, 6.5, 6.8)
            p.lit(face, SKIN, outline=1, shine=0.35, edge=0.8)
            p.fill(Ellipse(14, 12.5, 1.0, 1.3), INK)                                  # eye, looking ahead
            p.fill(Ellipse(16.8, 15.5, 1.4, 0.6), darker(SKIN, 0.3))
            if hat == "bubble":
                glass(p, Ellipse(11, 11.5, 9.5, 9.5), outline=1, tint=(150, 220, 240))
                p.fill(Ellipse(11, 13, 6.5, 6.8), SKIN, 0.55)
                p.fill(Ellipse(14, 12.5, 1.0, 1.3), INK)
                p.fill(RoundRect(4, 18, 14, 3, 1), look["trim"])
                return
            if hat == "elite":
                helm = Union(Ellipse(11, 10.5, 8.5, 8.5), RoundRect(3, 10, 17, 8, 2))
                p.lit(helm, look["helmet"], outline=1, shine=0.5, edge=1.0)
                visor = RoundRect(9, 8, 11, 5, 2)
                p.fill(visor.grown(0.8), INK)
                p.fill(visor, (90, 240, 250))
                p.fill(RoundRect(10, 8.6, 6, 1.2, 0.5), (230, 255, 255))
                return
            brim = RoundRect(2, 7, 19, 3, 1.4)
            dome = Ellipse(11, 7, 8, 6.5, start=180, end=360)
            p.lit(Union(dome, brim), look["helmet"], outline=1, shine=0.5, edge=0.9)
            if hat == "lamp":
                p.glow(20, 5, 5, (255, 240, 160), 0.9)
                p.lit(RoundRect(16.5, 3, 4, 4, 1.5), STEEL_SHINE, outline=0.8, shine=0.3, edge=0.5)
            elif hat == "visor":
                p.fill(RoundRect(8, 9.5, 12, 3.5, 1).grown(0.7), INK)
                p.fill(RoundRect(8, 9.5, 12, 3.5, 1), (255, 190, 60))
            elif hat == "crystal":
                p.fill(Poly([(9, 1), (12, -2.5), (13, 2)]).grown(0.7), INK)
                p.fill(Poly([(9, 1), (12, -2.5), (13, 2)]), look["trim"])
                p.fill(RoundRect(10, 9.5, 10, 3.5, 1.2).grown(0.7), INK)
                p.fill(RoundRect(10, 9.5, 10, 3.5, 1.2), (160, 250, 240))
            else:
                p.fill(RoundRect(6, 3.5, 10, 1.5, 0.5), lighter(look["helmet"], 0.5), 0.8)
        return draw

    def limb(colour, boot, length, width, far):
        shade = 0.28 if far else 0.0

        def draw(p):
            w = width
            p.lit(RoundRect(1.2, 1, w, length - 2, w / 2), darker(colour, shade), outline=1, shine=0.35, edge=0.8)
            p.lit(RoundRect(0.8, length - 6.5, w + 3 if boot else w + 0.6, 5.5, (2, 2.5, 1.5, 1.5)),
                  darker(boot or colour, shade), outline=1, shine=0.3, edge=0.7)
        return draw

    def pack(look):
        kind = look["pack"]

        def draw(p):
            if kind == "tank":
                p.lit(RoundRect(2, 2, 7, 14, 3.5), STEEL_LIGHT, outline=1, shine=0.5, edge=0.8)
                p.fill(RoundRect(2, 6, 7, 2, 0), look["trim"])
            elif kind == "big":
                p.lit(RoundRect(1, 1, 9, 16, 2), STEEL, outline=1, shine=0.4, edge=0.8)
                p.fill(RoundRect(3, 4, 5, 2, 0.5), HAZARD)
                p.fill(RoundRect(3, 8, 5, 2, 0.5), HAZARD)
            elif kind == "jet":
                p.lit(RoundRect(1, 1, 9, 13, 2), (60, 66, 82), outline=1, shine=0.4, edge=0.8)
                p.fill(RoundRect(2.5, 3, 6, 1.6, 0.5), GOLD)
                p.lit(Poly([(2.5, 13), (8.5, 13), (9.5, 17), (1.5, 17)]), STEEL_LIGHT, outline=1, shine=0.3, edge=0.5)
                p.fill(Ellipse(5.5, 17, 3, 1), (120, 230, 255))
        return draw

    for k, look in enumerate(WORKER_LOOKS):
        pics["torso%d" % k] = Picture("worker2/torso%d.png" % k, 22, 28, torso(look), res=3, pivot=(11, 22))
        pics["head%d" % k] = Picture("worker2/head%d.png" % k, 22, 22, head(look), res=3, pivot=(11, 20))
        boot = ROCK_DARK if k < 5 else (40, 44, 56)
        pics["leg%d" % k] = Picture("worker2/leg%d.png" % k, 11, 22, limb(darker(look["suit"], 0.15), boot, 21, 6, False),
                                    res=3, pivot=(4.2, 3))
        pics["leg_far%d" % k] = Picture("worker2/leg_far%d.png" % k, 11, 22,
                                        limb(darker(look["suit"], 0.15), boot, 21, 6, True), res=3, pivot=(4.2, 3))
        pics["arm%d" % k] = Picture("worker2/arm%d.png" % k, 8, 17, limb(look["suit"], None, 16, 4.6, False), res=3,
                                    pivot=(3.5, 3))
        pics["arm_far%d" % k] = Picture("worker2/arm_far%d.png" % k, 8, 17, limb(look["suit"], None, 16, 4.6, True),
                                        res=3, pivot=(3.5, 3))
        if look["pack"]:
            pics["pack%d" % k] = Picture("worker2/pack%d.png" % k, 11, 19, pack(look), res=3, pivot=(8, 4))

    def pick(p):
        p.line([(4, 20), (17, 5)], 2.6, (150, 104, 62), outline=1)
        head = Poly([(9, 3), (15, 1), (22, 3.5), (22.5, 5.5), (16, 5), (12, 7)])
        p.lit(head, STEEL_LIGHT, outline=1, shine=0.5, edge=0.8)

    def crate(p):
        box = RoundRect(2, 9, 22, 13, 2)
        p.lit(box, (168, 116, 64), outline=1, shine=0.4, edge=1.0)
        p.fill(RoundRect(2, 14, 22, 2, 0), (120, 80, 44))
        for x, y, r, hue in ((7, 8, 3.6, GEM_HUES[0]), (13, 6.5, 4.2, GEM_HUES[1]), (19, 8, 3.4, GEM_HUES[2])):
            gem(p, x, y, r, hue, outline=0.8)
        sparkle(p, 16, 3, 2.4)

    pics["pick"] = Picture("worker2/pick.png", 24, 23, pick, res=3, pivot=(8, 15))
    pics["crate"] = Picture("worker2/crate.png", 26, 24, crate, res=3, pivot=(13, 22))
    return pics


def worker2():
    pic = worker_pictures()
    parts = [
        Part("figure"),
        Part("hips", None, (0, 19), parent="figure"),
        Part("leg_far", pic["leg_far0"], (-1.5, 1), parent="hips", z=-3),
        Part("arm_far", pic["arm_far0"], (-2, 19), parent="torso", z=-2),
        Part("pack", pic["pack2"], (-9, 16), parent="torso", z=-1),
        Part("torso", pic["torso0"], (0, 0), parent="hips"),
        Part("head", pic["head0"], (0.5, 19), parent="torso", z=1),
        Part("leg_near", pic["leg0"], (1.5, 1), parent="hips", z=2),
        Part("pick", pic["pick"], (-2, 17), parent="torso", z=3),
        Part("arm_near", pic["arm0"], (1.5, 19), parent="torso", z=4),
        Part("crate", pic["crate"], (2, 41), parent="torso", z=5),
    ]
    d = 0.5
    moves = []
    for direction in ("01", "02"):
        for kind in range(WORKER_KINDS):
            look = WORKER_LOOKS[kind]
            swing = 27 - 2 * kind if kind in (3, 5) else 27
            carry = direction == "02"

            def walk(u, amount, phase=0.0):
                return -amount * math.cos(2 * math.pi * (u + phase))

            tracks = {
                "figure": hold(d, scale=(-1, 1)) if direction == "01" else None,
                "hips": sampled(d, lambda u: {"y": 2.2 * abs(math.sin(2 * math.pi * u))}, 8),
                "leg_near": sampled(d, lambda u: {"rotation": walk(u, swing), "picture": None}, 8),
                "leg_far": sampled(d, lambda u: {"rotation": -walk(u, swing)}, 8),
                "torso": sampled(d, lambda u: {"rotation": 4 + 1.5 * math.sin(4 * math.pi * u)}, 8),
                "head": sampled(d, lambda u: {"rotation": -1.5 * math.sin(4 * math.pi * u)}, 8),
            }
            if carry:
                # Both arms up under the crate, which rocks a little with each step.
                tracks["arm_near"] = sampled(d, lambda u: {"rotation": -165 + 5 * math.sin(4 * math.pi * u)}, 8)
                tracks["arm_far"] = sampled(d, lambda u: {"rotation": -170 + 5 * math.sin(4 * math.pi * u)}, 8)
                tracks["crate"] = sampled(d, lambda u: {"rotation": -4 * math.sin(4 * math.pi * u)}, 8)
                tracks["pick"] = hidden(d)
            else:
                tracks["arm_near"] = sampled(d, lambda u: {"rotation": -walk(u, swing * 0.8)}, 8)
                tracks["arm_far"] = sampled(d, lambda u: {"rotation": walk(u, swing * 0.8)}, 8)
                tracks["crate"] = hidden(d)
                tracks["pick"] = sampled(d, lambda u: {"rotation": 3 * math.sin(4 * math.pi * u)}, 8)
            tracks = {n: k for n, k in tracks.items() if k}
            # Each kind wears its own suit: its pictures come in on the first key.
            for part_name, name in (("torso", "torso"), ("head", "head"), ("leg_near", "leg"), ("leg_far", "leg_far"),
                                    ("arm_near", "arm"), ("arm_far", "arm_far")):
                tracks[part_name][0]["picture"] = pic["%s%d" % (name, kind)].name
            tracks["pack"] = hold(d, picture=pic["pack%d" % kind].name) if look["pack"] else hidden(d)
            tracks["pack"][-1]["picture"] = None
            scale = 1.12 if kind in (3, 5) else 1.0
            if scale != 1.0:
                tracks["figure"] = hold(d, scale=(-scale if direction == "01" else scale, scale))
            pattern = "ani_%d_" + direction
            moves.append(Move(pattern % kind, d, True, parts=tracks,
                              family=(pattern, 0, WORKER_KINDS - 1, "worker kind")))
    # The game looks movements up by name; the order in the file follows the old one.
    moves.sort(key=lambda m: (int(m.name.split("_")[1]), m.name))
    return Armature("worker2", (40, 96), parts, moves, "mining screen (workers)",
                    sheet=("worker2_parts.plist", list(pic.values())))


# --- factory and cargo depot -------------------------------------------------------------------
# The factory stands at (514, 262), over the touch area that opens its upgrade pop-up; the cargo
# depot at (773, 133). Both grow a piece every few levels and keep their machines running.

def factory_scale(level):
    # The upgrade screen shrinks the preview at 8, 11, 12 and 25; the building grows there.
    for first, base, per in ((25, 1.45, 0.004), (12, 1.32, 0.005), (11, 1.25, 0), (8, 1.15, 0.01), (0, 1.0, 0.01)):
        if level >= first:
            return base + per * (level - first)


def cargo_scale(level):
    # Above 27 the upgrade screen shrinks the preview to 0.82; the depot grows there.
    return 1.22 + 0.006 * (level - 28) if level >= 28 else 1.0 + 0.006 * level


def windows(p, x, y, w, h, count, lit=(255, 214, 90)):
    gap = w / count
    for i in range(count):
        pane = RoundRect(x + i * gap + 1.5, y, gap - 3, h, 1.5)
        p.fill(pane.grown(1), INK)
        p.fill(pane, Vertical([(y, lighter(lit, 0.4)), (y + h, darker(lit, 0.15))]))
        p.fill(RoundRect(x + i * gap + 2.5, y + 1, (gap - 5) * 0.4, h * 0.35, 1), (255, 255, 255, 150))


def wall(p, x, y, w, h, base=STEEL, r=3):
    shape = RoundRect(x, y, w, h, r)
    p.lit(shape, base, shine=0.4, edge=1.6)
    for sx in range(int(x + 12), int(x + w - 4), 14):
        p.line([(sx, y + 3), (sx, y + h - 3)], 0.8, darker(base, 0.25), opacity=0.8)
    return shape


def factory_pictures():
    pics = {}

    def hall(p):
        roof = Poly([(4, 24), (26, 8), (26, 24), (50, 8), (50, 24), (74, 8), (74, 24), (98, 8), (98, 24), (122, 8),
                     (122, 24), (146, 24)])
        p.lit(roof, STEEL_DARK, shine=0.3, edge=1.2)
        for x0 in (4, 26, 50, 74, 98):
            glass(p, Poly([(x0 + 5, 22), (x0 + 21, 11), (x0 + 21, 22)]), outline=0.8, tint=(150, 210, 240))
        wall(p, 6, 24, 138, 60, STEEL_LIGHT)
        windows(p, 12, 32, 90, 14, 5)
        p.ink(RoundRect(6, 72, 138, 12, 0), 1)
        hazard_band(p, 6, 72, 138, 12)
        door = RoundRect(110, 44, 28, 40, (3, 3, 0, 0))
        p.lit(door, STEEL, shine=0.3, edge=1.2)
        for yy in range(48, 84, 5):
            p.line([(112, yy), (136, yy)], 0.8, darker(STEEL, 0.35))

    def chimney(p):
        stack = RoundRect(4, 6, 14, 60, (2, 2, 0, 0))
        p.lit(stack, STEEL, shine=0.45, edge=1.4)
        p.lit(RoundRect(2, 2, 18, 7, 2), STEEL_DARK, outline=2, shine=0.4, edge=0.8)
        for yy in (20, 36):
            p.fill(RoundRect(4, yy, 14, 4, 0), HAZARD)
            p.fill(RoundRect(4, yy, 14, 1, 0), HAZARD_YELLOW)

    def smoke(p):
        puff(p, 16, 16, 11, (232, 236, 244), outline=1.5)

    def gear(p):
        teeth = []
        for i in range(20):
            r = 17 if i % 2 == 0 else 13.5
            a = math.radians(360 * i / 20)
            teeth.append((19 + r * math.cos(a), 19 + r * math.sin(a)))
        body = Poly(teeth)
        p.lit(body, HAZARD, shine=0.45, edge=1.4)
        p.lit(Ellipse(19, 19, 6.5), STEEL_DARK, outline=1.5, shine=0.4, edge=1.0)
        for i in range(4):
            a = math.radians(45 + 90 * i)
            p.fill(Ellipse(19 + 9.5 * math.cos(a), 19 + 9.5 * math.sin(a), 2.2), darker(HAZARD, 0.45))

    def tank(p):
        body = RoundRect(4, 12, 36, 60, 10)
        p.lit(body, (150, 164, 184), shine=0.55, edge=2.0)
        p.lit(Ellipse(22, 12, 18, 7), STEEL_SHINE, shine=0.3, edge=1.0)
        for yy in (30, 52):
            p.fill(RoundRect(4, yy, 36, 3, 0), STEEL_DARK, clip=body)
        gauge = RoundRect(12, 38, 20, 10, 2)
        p.lit(gauge, INK, outline=1, shine=0, shade=0)
        p.fill(RoundRect(14, 40, 11, 6, 1), PROGRESS)

    def belt(p):
        p.lit(RoundRect(2, 6, 86, 10, 5), STEEL_DARK, shine=0.3, edge=1.0)
        for x in range(8, 86, 10):
            p.fill(Ellipse(x, 11, 3), STEEL_LIGHT)
            p.fill(Ellipse(x, 11, 1.2), INK)
        for x in (8, 80):
            p.lit(RoundRect(x - 2, 14, 4, 10, 1), STEEL, outline=1.5, shine=0.3, edge=0.6)

    def ore(p):
        p.lit(RoundRect(2, 6, 16, 10, 2), (168, 116, 64), outline=1, shine=0.4, edge=0.8)
        gem(p, 7, 6, 3.2, GEM_HUES[1], outline=0.8)
        gem(p, 13, 5.5, 3.0, GEM_HUES[4], outline=0.8)

    def tower(p):
        body = wall(p, 6, 18, 48, 40, STEEL_LIGHT, 4)
        windows(p, 10, 24, 40, 12, 3, lit=(150, 230, 250))
        p.lit(RoundRect(2, 10, 56, 10, 3), STEEL_DARK, shine=0.35, edge=1.0)
        p.fill(RoundRect(6, 44, 48, 6, 0), HAZARD, clip=body)

    def mast(p):
        p.line([(6, 44), (6, 6)], 2.4, STEEL_LIGHT, outline=1)
        p.line([(1, 20), (11, 20)], 1.6, STEEL_LIGHT, outline=1)
        p.line([(2, 32), (10, 32)], 1.6, STEEL_LIGHT, outline=1)

    def light(p):
        p.glow(8, 8, 8, (255, 80, 60), 1.0)
        p.fill(Ellipse(8, 8, 2.6).grown(1), INK)
        p.fill(Ellipse(8, 8, 2.6), (255, 140, 110))

    def wing(p):
        wall(p, 4, 20, 66, 50, (124, 136, 156), 3)
        p.lit(Poly([(2, 22), (36, 6), (72, 22)]), STEEL_DARK, shine=0.3, edge=1.0)
        windows(p, 10, 30, 54, 12, 3)
        hazard_band(p, 4, 60, 66, 10)

    def dome(p):
        shell = Ellipse(30, 30, 26, 24, start=180, end=360)
        glass(p, shell, outline=2, tint=(90, 230, 200))
        p.lit(RoundRect(2, 28, 56, 8, 2), STEEL_DARK, shine=0.3, edge=1.0)
        p.fill(Ellipse(30, 24, 8, 6), (210, 255, 240, 200))

    def core(p):
        p.glow(20, 20, 20, (110, 255, 210), 0.9)

    pics["hall"] = Picture("factory2/hall.png", 150, 86, hall, pivot=(75, 84))
    pics["chimney"] = Picture("factory2/chimney.png", 22, 66, chimney, pivot=(11, 66))
    pics["smoke"] = Picture("factory2/smoke.png", 32, 30, smoke)
    pics["gear"] = Picture("factory2/gear.png", 38, 38, gear)
    pics["tank"] = Picture("factory2/tank.png", 44, 74, tank, pivot=(22, 72))
    pics["belt"] = Picture("factory2/belt.png", 90, 26, belt, pivot=(45, 24))
    pics["ore"] = Picture("factory2/ore.png", 20, 17, ore, pivot=(10, 16))
    pics["tower"] = Picture("factory2/tower.png", 60, 58, tower, pivot=(30, 58))
    pics["mast"] = Picture("factory2/mast.png", 12, 46, mast, pivot=(6, 45))
    pics["light"] = Picture("factory2/light.png", 16, 16, light)
    pics["wing"] = Picture("factory2/wing.png", 74, 72, wing, pivot=(37, 70))
    pics["dome"] = Picture("factory2/dome.png", 60, 38, dome, pivot=(30, 36))
    pics["core"] = Picture("factory2/core.png", 40, 40, core)
    return pics


# The level from which each extra piece of the factory shows.
FACTORY_PIECES = {"gear": 4, "chimney2": 8, "smoke2a": 8, "smoke2b": 8, "tank": 12, "belt": 16, "ore1": 16,
                  "ore2": 16, "ore3": 16, "tower": 20, "mast": 25, "light": 25, "wing": 30, "dome": 35, "core": 35}


def rising_smoke(d, phase, drift, height=46):
    def at(u):
        return {"x": drift * u, "y": height * u, "scale": 0.45 + 1.1 * u,
                "opacity": 0 if u in (0.0, 1.0) else int(230 * min(1.0, u * 5) * (1 - u))}
    return staggered(d, at, 8, phase)


def factory2():
    pic = factory_pictures()
    ground = -88
    parts = [
        Part("building", None, (-8, ground)),
        Part("wing", pic["wing"], (96, 0), parent="building", z=-2),
        Part("tank", pic["tank"], (-92, 0), parent="building", z=-1),
        Part("chimney2", pic["chimney"], (-40, 66), parent="building", z=-3, scale=0.85),
        Part("smoke2a", pic["smoke"], (-40, 124), parent="building", z=-3),
        Part("smoke2b", pic["smoke"], (-40, 124), parent="building", z=-3),
        Part("chimney", pic["chimney"], (44, 70), parent="building", z=-3),
        Part("smoke1a", pic["smoke"], (44, 136), parent="building", z=-3),
        Part("smoke1b", pic["smoke"], (44, 136), parent="building", z=-3),
        Part("smoke1c", pic["smoke"], (44, 136), parent="building", z=-3),
        Part("tower", pic["tower"], (-22, 78), parent="building", z=-1),
        Part("mast", pic["mast"], (-36, 134), parent="building", z=-2),
        Part("light", pic["light"], (-36, 178), parent="building", z=-1),
        Part("hall", pic["hall"], (0, 0), parent="building"),
        Part("gear", pic["gear"], (-46, 48), parent="building", z=1),
        Part("dome", pic["dome"], (10, 82), parent="building", z=-2),
        Part("core", pic["core"], (10, 96), parent="building", z=-3),
        Part("belt", pic["belt"], (-100, 0), parent="building", z=2),
        Part("ore1", pic["ore"], (-136, 24), parent="building", z=3),
        Part("ore2", pic["ore"], (-136, 24), parent="building", z=3),
        Part("ore3", pic["ore"], (-136, 24), parent="building", z=3),
    ]
    count = max(level_count("lv_factory%d" % p) for p in range(1, 6))
    d = 1.2

    def level(n, d):
        tracks = {"building": hold(d, scale=factory_scale(n))}
        for piece, first in FACTORY_PIECES.items():
            if n < first:
                tracks[piece] = hidden(d)
        for name, phase, drift in (("smoke1a", 0.0, 10), ("smoke1b", 1 / 3, 14), ("smoke1c", 2 / 3, 8),
                                   ("smoke2a", 0.25, -8), ("smoke2b", 0.75, -12)):
            if name not in tracks:
                tracks[name] = rising_smoke(d, phase, drift)
        if "gear" not in tracks:
            tracks["gear"] = [key(0), key(d, rotation=360)]
        if "light" not in tracks:
            tracks["light"] = [key(0), key(d * 0.45), key(d * 0.5, opacity=40), key(d * 0.95, opacity=40), key(d)]
        if "core" not in tracks:
            tracks["core"] = [key(0, scale=0.9, opacity=180), key(d / 2, scale=1.15, opacity=255), key(d, scale=0.9, opacity=180)]
        for i, name in enumerate(("ore1", "ore2", "ore3")):
            if name not in tracks:
                tracks[name] = staggered(d, lambda u: {"x": 72 * u, "opacity": 0 if u in (0.0, 1.0) else 255}, 6, i / 3)
        tracks["hall"] = [key(0), key(d / 2, scale=(1.0, 1.012)), key(d)]
        return [], tracks

    moves = family("ani%02d", count, d, True, level, "factory level")
    return Armature("factory2", (200, 200), parts, moves, "mining screen, factory upgrade pop-up",
                    sheet=("factory2_parts.plist", list(pic.values())))


def cargo_pictures():
    pics = {}

    def shed(p):
        roof = Poly([(2, 22), (20, 6), (110, 6), (128, 22)])
        p.lit(roof, (62, 120, 96), shine=0.35, edge=1.2)
        wall(p, 6, 22, 118, 54, (96, 150, 122))
        door = RoundRect(16, 32, 56, 44, (3, 3, 0, 0))
        p.lit(door, STEEL_LIGHT, shine=0.3, edge=1.2)
        for yy in range(36, 76, 5):
            p.line([(18, yy), (70, yy)], 1.0, darker(STEEL_LIGHT, 0.3))
        hazard_band(p, 16, 28, 56, 5)
        windows(p, 82, 34, 36, 12, 2, lit=(150, 230, 250))
        p.fill(RoundRect(82, 56, 36, 16, 2).grown(1), INK)
        p.fill(RoundRect(82, 56, 36, 16, 2), STORAGE)
        p.fill(RoundRect(84, 58, 20, 12, 1), lighter(STORAGE, 0.4))

    def mast(p):
        p.lit(RoundRect(5, 4, 10, 110, 2), HAZARD, shine=0.45, edge=1.2)
        for y in range(10, 110, 14):
            p.line([(6, y), (14, y + 12)], 1.2, darker(HAZARD, 0.4))
        p.lit(RoundRect(1, 108, 18, 8, 2), STEEL_DARK, shine=0.3, edge=0.8)

    def jib(p):
        p.lit(RoundRect(2, 4, 92, 8, 2), HAZARD, shine=0.45, edge=1.0)
        for x in range(8, 92, 10):
            p.line([(x, 5), (x + 8, 11)], 1.0, darker(HAZARD, 0.4))
        p.lit(RoundRect(0, 2, 14, 14, 3), STEEL_DARK, shine=0.3, edge=0.8)

    def cable(p):
        p.fill(RoundRect(1, 0, 2, 40, 1), INK)

    def hook(p):
        p.lit(RoundRect(2, 1, 26, 6, 2), STEEL, outline=1.5, shine=0.35, edge=0.8)
        crate = RoundRect(3, 8, 24, 18, 2)
        p.lit(crate, (190, 130, 68), shine=0.45, edge=1.2)
        p.line([(4, 9), (26, 25)], 1.2, darker((190, 130, 68), 0.35))
        p.line([(26, 9), (4, 25)], 1.2, darker((190, 130, 68), 0.35))

    def container(colour):
        def draw(p):
            box = RoundRect(2, 2, 40, 20, 2)
            p.lit(box, colour, shine=0.4, edge=1.2)
            for x in range(7, 40, 5):
                p.line([(x, 4), (x, 20)], 0.9, darker(colour, 0.3))
        return draw

    def tank(p):
        body = Union(Ellipse(12, 22, 10, 10), RoundRect(12, 12, 40, 20, 0), Ellipse(52, 22, 10, 10))
        p.lit(body, STEEL_SHINE, shine=0.4, edge=1.4)
        p.fill(RoundRect(22, 12, 4, 20, 0), HAZARD, clip=body)
        p.fill(RoundRect(38, 12, 4, 20, 0), HAZARD, clip=body)
        for x in (18, 46):
            p.lit(RoundRect(x - 2, 30, 4, 8, 1), STEEL_DARK, outline=1.5, shine=0.2, edge=0.5)

    def dish(p):
        p.lit(Ellipse(20, 14, 18, 10, start=0, end=180), STEEL_SHINE, shine=0.4, edge=1.0)
        p.line([(20, 14), (20, 4)], 1.6, STEEL_LIGHT, outline=1)
        p.fill(Ellipse(20, 3.5, 2.2), ALERT)
        p.lit(RoundRect(17, 22, 6, 14, 1), STEEL, outline=1.5, shine=0.3, edge=0.6)

    def pad(p):
        p.lit(Ellipse(40, 10, 38, 8), STEEL_DARK, shine=0.25, edge=1.2)
        p.fill(Ellipse(40, 9, 26, 4.5).grown(1), HAZARD_YELLOW)
        p.fill(Ellipse(40, 9, 26, 4.5), STEEL_DARK)
        p.fill(Poly([(34, 7), (46, 7), (46, 11), (34, 11)]), HAZARD_YELLOW)

    def lamp(p):
        p.glow(10, 10, 10, (120, 250, 140), 1.0)
        p.fill(Ellipse(10, 10, 3).grown(1), INK)
        p.fill(Ellipse(10, 10, 3), (190, 255, 200))

    def flood(p):
        p.line([(6, 40), (6, 8)], 2.2, STEEL_LIGHT, outline=1)
        p.lit(RoundRect(1, 2, 12, 8, 2), STEEL_DARK, outline=1, shine=0.3, edge=0.6)
        p.fill(RoundRect(3, 8, 8, 2, 1), (255, 250, 200))

    def beam(p):
        p.fill(Poly([(4, 0), (10, 0), (30, 60), (-16, 60)]), Vertical([(0, (255, 250, 200, 120)), (60, (255, 250, 200, 0))]))

    pics["shed"] = Picture("cargo2/shed.png", 130, 78, shed, pivot=(65, 76))
    pics["mast"] = Picture("cargo2/mast.png", 20, 118, mast, pivot=(10, 116))
    pics["jib"] = Picture("cargo2/jib.png", 96, 16, jib, pivot=(7, 9))
    pics["cable"] = Picture("cargo2/cable.png", 4, 40, cable, res=2, pivot=(2, 0))
    pics["hook"] = Picture("cargo2/hook.png", 30, 28, hook, pivot=(15, 1))
    for name, colour in (("blue", (70, 120, 200)), ("red", (200, 80, 60)), ("green", (80, 170, 100))):
        pics["box_" + name] = Picture("cargo2/box_%s.png" % name, 44, 24, container(colour), pivot=(22, 22))
    pics["tank"] = Picture("cargo2/tank.png", 64, 40, tank, pivot=(32, 38))
    pics["dish"] = Picture("cargo2/dish.png", 40, 38, dish, pivot=(20, 36))
    pics["pad"] = Picture("cargo2/pad.png", 80, 20, pad, pivot=(40, 12))
    pics["lamp"] = Picture("cargo2/lamp.png", 20, 20, lamp)
    pics["flood"] = Picture("cargo2/flood.png", 14, 42, flood, pivot=(7, 41))
    pics["beam"] = Picture("cargo2/beam.png", 16, 60, beam, pivot=(7, 0))
    return pics


CARGO_PIECES = {"stack1a": 5, "stack1b": 5, "flood": 10, "beam": 10, "stack2a": 15, "stack2b": 15, "stack2c": 15,
                "tank": 20, "dish": 25, "pad": 30, "lamp": 30}


def cargo2():
    pic = cargo_pictures()
    ground = -26
    parts = [
        Part("depot", None, (0, ground)),
        Part("pad", pic["pad"], (-118, 2), parent="depot", z=-4),
        Part("lamp", pic["lamp"], (-118, 10), parent="depot", z=-3),
        Part("tank", pic["tank"], (116, 0), parent="depot", z=-2),
        Part("mast", pic["mast"], (64, 0), parent="depot", z=-1),
        Part("jib", pic["jib"], (64, 110), parent="depot", z=1, scale=(-1, 1)),
        Part("cable", pic["cable"], (64, -2), parent="jib", z=1),
        Part("hook", pic["hook"], (0, -40), parent="cable", z=2),
        Part("shed", pic["shed"], (-4, 0), parent="depot"),
        Part("stack1a", pic["box_blue"], (88, 0), parent="depot", z=2),
        Part("stack1b", pic["box_red"], (90, 20), parent="depot", z=2),
        Part("stack2a", pic["box_green"], (-84, 0), parent="depot", z=3),
        Part("stack2b", pic["box_blue"], (-62, 0), parent="depot", z=2),
        Part("stack2c", pic["box_red"], (-73, 20), parent="depot", z=3),
        Part("dish", pic["dish"], (-36, 76), parent="depot", z=-1),
        Part("flood", pic["flood"], (-100, 0), parent="depot", z=1),
        Part("beam", pic["beam"], (-100, 36), parent="depot", z=0, rotation=200),
    ]
    count = max(level_count("lv_cargo%d" % p) for p in range(1, 6))
    d = 1.5

    def level(n, d):
        tracks = {"depot": hold(d, scale=cargo_scale(n))}
        for piece, first in CARGO_PIECES.items():
            if n < first:
                tracks[piece] = hidden(d)
        # The crane lowers its crate to the yard and lifts it again, swinging a little.
        tracks["jib"] = sampled(d, lambda u: {"rotation": 4 * math.sin(2 * math.pi * u)}, 8)
        tracks["cable"] = sampled(d, lambda u: {"scale": (1, 1.0 + 0.9 * (0.5 - 0.5 * math.cos(2 * math.pi * u)))}, 8)
        tracks["hook"] = sampled(d, lambda u: {"scale": (1, 1 / (1.0 + 0.9 * (0.5 - 0.5 * math.cos(2 * math.pi * u)))),
                                               "rotation": -4 * math.sin(2 * math.pi * u)}, 8)
        if "dish" not in tracks:
            tracks["dish"] = sampled(d, lambda u: {"scale": (math.cos(2 * math.pi * u) * 0.85 + 0.15 * (1 if math.cos(2 * math.pi * u) >= 0 else -1), 1)}, 12)
        if "lamp" not in tracks:
            tracks["lamp"] = [key(0), key(d * 0.3), key(d * 0.35, opacity=30), key(d * 0.65, opacity=30), key(d * 0.7), key(d)]
        if "beam" not in tracks:
            tracks["beam"] = sampled(d, lambda u: {"rotation": 12 * math.sin(2 * math.pi * u),
                                                   "opacity": 200 + 55 * math.cos(2 * math.pi * u)}, 8)
        return [], tracks

    moves = family("ani%02d", count, d, True, level, "cargo level")
    return Armature("cargo2", (200, 180), parts, moves, "mining screen, cargo upgrade pop-up",
                    sheet=("cargo2_parts.plist", list(pic.values())))


# --- the drill assembly ------------------------------------------------------------------------
# All its armatures stand on one point of the drill panel, (193, 328); these are the heights of
# the pieces above (and below) it, top to bottom: power unit, engine, frame, drill head, stones.
POWER_AT, ENGINE_AT, FRAME_AT, HEAD_AT, STONES_AT = 150, 60, -20, -130, -232

# Tiers of a part's finish as its level rises: plating, trim.
TIERS = [(STEEL_LIGHT, HAZARD), ((196, 128, 72), HAZARD_YELLOW), (GOLD, (255, 244, 200)),
         ((90, 200, 160), (200, 255, 240)), ((120, 130, 230), (210, 220, 255)), ((226, 236, 248), (120, 240, 255))]


def tier_of(level, count, tiers):
    return min(tiers - 1, level * tiers // count)


def drill_engine_pictures(engine_tiers):
    pics = {}

    def frame(p):
        for x0, x1 in ((30, 12), (180, 198)):
            p.line([(x0, 20), (x1, 56)], 9, STEEL, outline=2)
            p.line([(x0, 20), (x1, 56)], 3, STEEL_LIGHT, opacity=0.8)
            p.lit(RoundRect(x1 - 10, 54, 20, 6, 2), STEEL_DARK, shine=0.3, edge=0.8)
        beam = RoundRect(4, 8, 202, 26, 4)
        p.lit(beam, STEEL_LIGHT, shine=0.5, edge=1.8)
        p.ink(RoundRect(14, 22, 182, 8, 0), 1)
        hazard_band(p, 14, 22, 182, 8)
        for x in range(14, 200, 16):
            bolt(p, x, 14, 1.4)
        hub = RoundRect(84, 4, 42, 36, 6)
        p.lit(hub, STEEL_DARK, shine=0.35, edge=1.4)
        p.fill(Ellipse(105, 30, 9, 6).grown(1), INK)
        p.fill(Ellipse(105, 30, 9, 6), (30, 36, 48))

    def gauge(p):
        p.lit(Ellipse(11, 11, 9), STEEL_SHINE, outline=1.5, shine=0.2, edge=0.6)
        p.fill(Ellipse(11, 11, 6.5, start=180, end=270), PROGRESS)
        p.fill(Ellipse(11, 11, 6.5, start=270, end=330), HAZARD_YELLOW)
        p.fill(Ellipse(11, 11, 6.5, start=330, end=360), ALERT)

    def needle(p):
        p.fill(Poly([(3, 0), (4.6, 9), (1.4, 9)]), INK)
        p.fill(Ellipse(3, 9, 1.6), INK)

    def block(tier):
        plate, trim = TIERS[tier]

        def draw(p):
            body = RoundRect(6, 14, 128, 58, 8)
            p.lit(body, plate, shine=0.5, edge=2.0)
            for y in range(24, 64, 8):
                p.fill(RoundRect(16, y, 62, 4, 2).grown(1), INK)
                p.fill(RoundRect(16, y, 62, 4, 2), darker(plate, 0.45))
            grille = RoundRect(86, 24, 38, 24, 4)
            p.fill(grille.grown(1.5), INK)
            p.fill(grille, (40, 30, 30))
            for x in range(90, 122, 6):
                p.fill(RoundRect(x, 26, 3, 20, 1), (90, 52, 36))
            p.ink(RoundRect(6, 58, 128, 8, 0), 1)
            hazard_band(p, 8, 58, 124, 8)
            p.fill(RoundRect(6, 58, 128, 8, 0), trim, 0.25)
            p.lit(RoundRect(28, 4, 24, 14, 3), darker(plate, 0.2), shine=0.4, edge=1.0)
            p.lit(RoundRect(88, 4, 24, 14, 3), darker(plate, 0.2), shine=0.4, edge=1.0)
            for x in (12, 128):
                bolt(p, x, 20, 1.6)
                bolt(p, x, 66, 1.6)
        return draw

    def piston(p):
        p.lit(RoundRect(6, 2, 8, 26, 2), STEEL_SHINE, outline=1.5, shine=0.5, edge=0.8)
        p.lit(RoundRect(2, 0, 16, 8, 3), STEEL_DARK, outline=1.5, shine=0.4, edge=0.8)

    def flywheel(p):
        rim = Ellipse(18, 18, 16)
        p.lit(rim, STEEL_DARK, shine=0.35, edge=1.4)
        p.fill(Ellipse(18, 18, 11), STEEL)
        for i in range(3):
            a = math.radians(120 * i)
            p.line([(18, 18), (18 + 13 * math.cos(a), 18 + 13 * math.sin(a))], 3.5, STEEL_LIGHT, outline=1)
        p.fill(RoundRect(17, 2.5, 5, 4, 1), HAZARD)
        p.lit(Ellipse(18, 18, 4), STEEL_SHINE, outline=1, shine=0.3, edge=0.5)

    def exhaust(p):
        puff(p, 14, 14, 10, (170, 176, 190), outline=1.2)

    def glow(p):
        p.fill(RoundRect(2, 2, 34, 20, 4), Radial(19, 12, [(0, (255, 170, 60, 230)), (18, (255, 110, 30, 0))]))

    pics["frame"] = Picture("drill_engine/frame.png", 210, 62, frame)
    pics["gauge"] = Picture("drill_engine/gauge.png", 22, 22, gauge)
    pics["needle"] = Picture("drill_engine/needle.png", 6, 11, needle, res=3, pivot=(3, 9))
    for t in range(engine_tiers):
        pics["block%d" % t] = Picture("drill_engine/block%d.png" % t, 140, 76, block(t))
    pics["piston"] = Picture("drill_engine/piston.png", 20, 30, piston, pivot=(10, 28))
    pics["flywheel"] = Picture("drill_engine/flywheel.png", 36, 36, flywheel)
    pics["exhaust"] = Picture("drill_engine/exhaust.png", 28, 28, exhaust)
    pics["glow"] = Picture("drill_engine/glow.png", 38, 24, glow)
    return pics


def drill_engine():
    count = level_count("lv_engine")
    tiers = 4
    pic = drill_engine_pictures(tiers)
    parts = [
        Part("frame", None, (0, FRAME_AT)),
        Part("beam", pic["frame"], (0, 0), parent="frame"),
        Part("gauge", pic["gauge"], (-70, 12), parent="frame", z=1),
        Part("needle", pic["needle"], (-70, 12), parent="frame", z=2),
        Part("engine", None, (0, ENGINE_AT)),
        Part("exhaust_a", pic["exhaust"], (-60, 44), parent="engine", z=-2),
        Part("exhaust_b", pic["exhaust"], (-60, 44), parent="engine", z=-2),
        Part("piston_left", pic["piston"], (-30, 30), parent="engine", z=-1),
        Part("piston_right", pic["piston"], (30, 30), parent="engine", z=-1),
        Part("block", pic["block0"], (0, 0), parent="engine"),
        Part("glow", pic["glow"], (35, 2), parent="engine", z=1),
        Part("flywheel", pic["flywheel"], (-70, -6), parent="engine", z=2),
    ]

    def base(d):
        # The frame hums under the running drill; its gauge needle trembles near the top.
        return {"engine": hidden(d),
                "frame": [key(0), key(d / 2, y=-1.5), key(d)],
                "needle": [key(0, rotation=38), key(d * 0.25, rotation=50), key(d * 0.5, rotation=42),
                           key(d * 0.75, rotation=54), key(d, rotation=38)]}

    def engine(n, d):
        tracks = {"frame": hidden(d),
                  "engine": [key(0, scale=1 + 0.015 * n), key(d / 2, y=0.8, scale=1 + 0.015 * n), key(d, scale=1 + 0.015 * n)],
                  "block": hold(d, picture=pic["block%d" % tier_of(n, count, tiers)].name),
                  "piston_left": sampled(d, lambda u: {"y": 7 * math.sin(2 * math.pi * u)}, 8),
                  "piston_right": sampled(d, lambda u: {"y": -7 * math.sin(2 * math.pi * u)}, 8),
                  "flywheel": [key(0), key(d, rotation=360)],
                  "glow": sampled(d, lambda u: {"opacity": 150 + 105 * math.sin(math.pi * u) ** 2}, 6),
                  "exhaust_a": rising_smoke(d, 0.1, -8, 36),
                  "exhaust_b": rising_smoke(d, 0.6, -14, 36)}
        tracks["block"][-1]["picture"] = None
        return [], tracks

    moves = [Move("ani_base", 0.4, True, parts=base(0.4))]
    moves += family("ani_engine_%02d", count, 0.5, True, engine, "engine level")
    return Armature("drill_engine", (200, 100), parts, moves,
                    "mining screen (drill panel), drill upgrade pop-up, drill info pop-up",
                    sheet=("drill_engine_parts.plist", list(pic.values())))


def drill_bit(tier, phase):
    """The drill bit's cone with its spiral flutes a quarter of a pitch further down each phase,
    so the four pictures in turn read as the bit turning."""
    plate, trim = TIERS[tier]
    w, top, tip = 62, 6, 102

    def half_width(y):
        return (w / 2) * max(0.0, (tip - y) / (tip - top)) ** 0.9

    def draw(p):
        cx = 38
        cone = Poly([(cx - w / 2, top), (cx + w / 2, top)] +
                    [(cx + half_width(y), y) for y in range(top + 8, tip, 8)] + [(cx, tip + 2)] +
                    [(cx - half_width(y), y) for y in range(tip - 8, top + 7, -8)])
        p.lit(cone, plate, shine=0.45, edge=2.0)
        pitch = 22
        y = top - pitch + phase * pitch / 4
        while y < tip:
            # One flute: a band slanting down to the right across the cone.
            a0, a1 = y, y + pitch * 0.45
            band = Poly([(cx - half_width(a0) - 2, a0), (cx + half_width(a0 + 8) + 2, a0 + 8),
                         (cx + half_width(a1 + 8) + 2, a1 + 8), (cx - half_width(a1) - 2, a1)])
            p.fill(band, darker(plate, 0.38), clip=cone)
            p.fill(band.moved(0, -1.2), lighter(plate, 0.35), clip=cone, cut=band.moved(0, 1.5))
            y += pitch
        p.fill(Ellipse(cx, tip - 6, 4, 7), trim, clip=cone)
        p.fill(Ellipse(cx - 9, top + 20, 3, 12, 8), (255, 255, 255, 90), clip=cone)
    return draw


def drill_drill2_pictures(tiers):
    pics = {}

    def collar(p):
        p.lit(RoundRect(10, 2, 76, 22, 5), STEEL_DARK, shine=0.4, edge=1.4)
        p.fill(RoundRect(16, 8, 64, 6, 2), darker(STEEL_DARK, 0.4))
        ring = RoundRect(2, 22, 92, 20, 6)
        p.lit(ring, STEEL_LIGHT, shine=0.5, edge=1.6)
        p.ink(RoundRect(6, 30, 84, 6, 0), 1)
        hazard_band(p, 6, 30, 84, 6)
        for x in (12, 84):
            bolt(p, x, 27, 1.6)

    for t in range(tiers):
        for ph in range(4):
            pics["bit%d_%d" % (t, ph)] = Picture("drill_drill2/bit%d_%d.png" % (t, ph), 76, 108, drill_bit(t, ph),
                                                 res=1.5, pivot=(38, 6))
    pics["collar"] = Picture("drill_drill2/collar.png", 96, 44, collar, pivot=(48, 38))
    for k, colour in enumerate((ROCK, ROCK_DARK, DIRT, (140, 132, 128))):
        pics["stone%d" % k] = Picture("drill_drill2/stone%d.png" % k, 22, 19, lambda p, k=k, c=colour: stone(p, 11, 9.5, 8.5, k + 1, c))

    def dust(p):
        puff(p, 20, 16, 12, (176, 150, 122), outline=1.2)

    def spark(p):
        sparkle(p, 7, 7, 6, (255, 220, 140))

    pics["dust"] = Picture("drill_drill2/dust.png", 40, 30, dust)
    pics["spark"] = Picture("drill_drill2/spark.png", 14, 14, spark, res=3)
    return pics


def drill_drill2():
    count = level_count("lv_drill")
    tiers = 6
    pic = drill_drill2_pictures(tiers)
    parts = [
        Part("head", None, (0, HEAD_AT)),
        Part("bit", pic["bit0_0"], (0, 8), parent="head"),
        Part("collar", pic["collar"], (0, 8), parent="head", z=1),
        Part("stones", None, (0, STONES_AT)),
        Part("dust_left", pic["dust"], (-16, 4), parent="stones", z=-1),
        Part("dust_right", pic["dust"], (16, 4), parent="stones", z=-1, scale=(-1, 1)),
    ]
    throws = [(-1, 62, 52, 0.0), (1, 70, 60, 0.17), (-1, 40, 74, 0.33), (1, 46, 44, 0.5), (-1, 78, 36, 0.67),
              (1, 30, 80, 0.83), (-1, 24, 62, 0.58), (1, 82, 40, 0.25)]
    for i in range(len(throws)):
        parts.append(Part("stone%d" % i, pic["stone%d" % (i % 4)], (0, 0), parent="stones", z=1 + i % 2))
    parts.append(Part("spark", pic["spark"], (0, 2), parent="stones", z=3))

    def spin(n, d):
        # Better heads are bigger and turn faster; every four levels a finer metal.
        t = tier_of(n, count, tiers)
        s = 1 + 0.01 * n
        frames = ["drill_drill2/bit%d_%d.png" % (t, ph) for ph in range(4)]
        tracks = {"stones": hidden(d),
                  "head": [key(0, scale=s), key(d / 4, x=0.8, scale=s), key(d / 2, scale=s), key(3 * d / 4, x=-0.8, scale=s),
                           key(d, scale=s)],
                  "bit": [key(d * ph / 4, picture=frames[ph]) for ph in range(4)] + [key(d, picture=frames[0])]}
        return [], tracks

    moves = family("ani_drill_%02d", count, lambda n: 0.32 - 0.005 * n, True, spin, "drill-head level")
    d = 0.6
    stones = {"head": hidden(d)}
    for i, (side, reach, height, phase) in enumerate(throws):
        def fly(u, side=side, reach=reach, height=height, i=i):
            x, y = arc(u, (0, 0), (side * reach, -4), height)
            return {"x": x, "y": y, "rotation": side * 400 * u, "scale": 0.7 + 0.5 * (1 - u),
                    "opacity": 0 if u in (0.0, 1.0) else (255 if u < 0.75 else int(255 * (1 - u) / 0.25))}
        stones["stone%d" % i] = staggered(d, fly, 6, phase)
    for name, side, phase in (("dust_left", -1, 0.0), ("dust_right", 1, 0.5)):
        stones[name] = staggered(d, lambda u, side=side: {"x": side * 14 * u, "y": 6 * u, "scale": 0.6 + 0.8 * u,
                                                          "opacity": 0 if u in (0.0, 1.0) else int(200 * (1 - u))}, 4, phase)
    stones["spark"] = [key(0, scale=0.6), key(d * 0.25, scale=1.2, opacity=120), key(d * 0.5, scale=0.7),
                       key(d * 0.75, scale=1.1, opacity=90), key(d, scale=0.6)]
    moves.append(Move("ani_stone2", d, True, parts=stones))
    return Armature("drill_drill2", (100, 200), parts, moves,
                    "mining screen (drill panel), drill upgrade pop-up, drill info pop-up",
                    sheet=("drill_drill2_parts.plist", list(pic.values())))


def drill_power_pictures(tiers):
    pics = {}
    housings = [(ALERT, HAZARD_YELLOW), ((60, 150, 120), (150, 255, 210)), ((120, 80, 190), GOLD)]

    def housing(tier):
        plate, trim = housings[tier]

        def draw(p):
            body = RoundRect(4, 12, 152, 74, 10)
            p.lit(body, plate, shine=0.45, edge=2.0)
            window = RoundRect(22, 24, 116, 46, 6)
            p.fill(window.grown(2), INK)
            p.fill(window, (20, 26, 40))
            for x in (34, 68, 102):
                cell = RoundRect(x, 28, 24, 38, 4)
                p.lit(cell, STEEL, outline=1.5, shine=0.35, edge=0.8)
                p.fill(RoundRect(x + 8, 24.5, 8, 4, 1), STEEL_SHINE)
            p.ink(RoundRect(4, 74, 152, 8, 0), 1)
            hazard_band(p, 8, 74, 144, 8)
            p.lit(RoundRect(40, 2, 80, 12, 4), STEEL_DARK, shine=0.4, edge=1.0)
            for x in (12, 148):
                bolt(p, x, 20, 1.8)
                bolt(p, x, 66, 1.8)
            p.fill(RoundRect(6, 14, 148, 3, 1.5), trim, 0.6, clip=body)
        return draw

    def charge(p):
        cell = RoundRect(2, 2, 20, 34, 3)
        p.fill(cell, Vertical([(2, (200, 255, 180, 255)), (36, (60, 210, 90, 255))]))
        p.fill(RoundRect(4, 4, 6, 30, 2), (255, 255, 255, 90))

    def fan(p):
        for i in range(4):
            a = 90 * i
            blade = Ellipse(16 + 8 * math.cos(math.radians(a)), 16 + 8 * math.sin(math.radians(a)), 8, 3.4, a)
            p.lit(blade, STEEL_LIGHT, outline=1.2, shine=0.4, edge=0.6)
        p.lit(Ellipse(16, 16, 4), STEEL_DARK, outline=1.2, shine=0.3, edge=0.5)

    def prong(p):
        p.lit(RoundRect(3, 4, 6, 24, 2), STEEL_LIGHT, outline=1.5, shine=0.5, edge=0.6)
        p.lit(Ellipse(6, 4, 4.5), (160, 220, 255), outline=1.5, shine=0.5, edge=0.6)

    def bolt_arc(seed):
        def draw(p):
            pts = [(2, 10)]
            for i in range(1, 8):
                pts.append((2 + 58 * i / 8, 10 + (6 if (i + seed) % 2 else -6) * (1 - abs(i - 4) / 5)))
            pts.append((60, 10))
            p.line(pts, 5, (120, 200, 255, 120))
            p.line(pts, 2.2, (220, 245, 255))
        return draw

    def led(p):
        p.glow(6, 6, 6, PROGRESS, 1.0)
        p.fill(Ellipse(6, 6, 2.2), (200, 255, 200))

    for t in range(tiers):
        pics["housing%d" % t] = Picture("drill_power/housing%d.png" % t, 160, 88, housing(t))
    pics["charge"] = Picture("drill_power/charge.png", 24, 38, charge)
    pics["fan"] = Picture("drill_power/fan.png", 32, 32, fan)
    pics["prong"] = Picture("drill_power/prong.png", 12, 30, prong, pivot=(6, 29))
    pics["arc_a"] = Picture("drill_power/arc_a.png", 62, 20, bolt_arc(0))
    pics["arc_b"] = Picture("drill_power/arc_b.png", 62, 20, bolt_arc(1))
    pics["led"] = Picture("drill_power/led.png", 12, 12, led, res=3)
    return pics


def drill_power():
    count = level_count("lv_power")
    tiers = 3
    pic = drill_power_pictures(tiers)
    parts = [
        Part("power", None, (0, POWER_AT)),
        Part("prong_left", pic["prong"], (-30, 40), parent="power", z=-1),
        Part("prong_right", pic["prong"], (30, 40), parent="power", z=-1),
        Part("arc", pic["arc_a"], (0, 64), parent="power", z=-1),
        Part("housing", pic["housing0"], (0, 0), parent="power"),
        Part("charge1", pic["charge"], (-34, -3), parent="power", z=1),
        Part("charge2", pic["charge"], (0, -3), parent="power", z=1),
        Part("charge3", pic["charge"], (34, -3), parent="power", z=1),
        Part("fan", pic["fan"], (66, -6), parent="power", z=2),
        Part("led", pic["led"], (-66, 22), parent="power", z=2),
    ]
    d = 0.8

    def unit(n, d):
        s = 1 + 0.012 * n
        t = tier_of(n, count, tiers)
        tracks = {"power": [key(0, scale=s), key(d / 2, scale=(s * 1.01, s * 0.99)), key(d, scale=s)],
                  "housing": hold(d, picture=pic["housing%d" % t].name),
                  "fan": [key(0), key(d, rotation=720)],
                  "arc": flicker(d, 8, (pic["arc_a"].name, pic["arc_b"].name), jitter=0.15, opacity=255, opacity_to=255),
                  "led": [key(0), key(d * 0.2, opacity=60), key(d * 0.4), key(d)]}
        tracks["housing"][-1]["picture"] = None
        tracks["arc"][-1]["picture"] = None
        tracks["arc"][0]["picture"] = pic["arc_a"].name
        # The cells fill one after another, bottom to top.
        for i in range(3):
            tracks["charge%d" % (i + 1)] = staggered(d, lambda u: {"scale": (1, 0.15 + 0.85 * min(1.0, u * 1.3)),
                                                                   "y": -17 * (1 - (0.15 + 0.85 * min(1.0, u * 1.3))),
                                                                   "opacity": 255 if 0 < u < 1 else 0}, 8, i / 3)
        return [], tracks

    moves = family("ani_power_%02d", count, d, True, unit, "power level")
    return Armature("drill_power", (160, 100), parts, moves,
                    "mining screen (drill panel), drill upgrade pop-up, drill info pop-up",
                    sheet=("drill_power_parts.plist", list(pic.values())))


# --- the sale, the full storage -----------------------------------------------------------------
# The coin burst plays once per sale at (120, 100) of the mineral panel and is never hidden again,
# so it ends with nothing showing. The full-storage sign stands over the sell button (104.5, 57).

def coin_pictures():
    pics = {}
    for name, edge in (("face", 0.0), ("turn", 0.55), ("edge", 0.9)):
        pics["coin_" + name] = Picture("coin/%s.png" % name, 22, 22, lambda p, e=edge: coin_face(p, 11, 11, 9.5, 1, e), res=3)

    def flash(p):
        p.glow(30, 30, 30, (255, 230, 120), 1.0)
        p.fill(star(30, 30, 26, 6, 8, turn=0), (255, 250, 210, 200))

    pics["flash"] = Picture("coin/flash.png", 60, 60, flash)
    pics["spark"] = Picture("coin/spark.png", 16, 16, lambda p: sparkle(p, 8, 8, 7), res=3)
    return pics


def coin():
    pic = coin_pictures()
    spins = [pic["coin_face"].name, pic["coin_turn"].name, pic["coin_edge"].name, pic["coin_turn"].name]
    flights = [(-58, 70, 0.0), (-30, 104, 0.04), (-8, 122, 0.1), (16, 112, 0.02), (40, 92, 0.07), (64, 66, 0.12),
               (-44, 48, 0.16), (30, 56, 0.18)]
    parts = [Part("flash", pic["flash"], (0, 6), z=-1)]
    parts += [Part("coin%d" % i, pic["coin_face"], (0, 0), z=i % 3) for i in range(len(flights))]
    parts += [Part("spark%d" % i, pic["spark"], at, z=4) for i, at in enumerate(((-26, 60), (22, 84), (4, 40)))]
    d = 1.0
    tracks = {"flash": [key(0, scale=0.3, opacity=0), key(0.08, scale=1.1, opacity=255), key(0.35, scale=1.6, opacity=0),
                        key(d, opacity=0)]}
    for i, (dx, up, delay) in enumerate(flights):
        keys = [key(0, scale=0.4, opacity=0, picture=spins[0])]
        steps = 12
        for j in range(steps + 1):
            u = j / steps
            t = delay + (d - delay) * u
            x, y = arc(u, (0, 4), (dx * 1.3, up * 0.55), up)
            fade = 255 if u < 0.65 else int(255 * (1 - u) / 0.35)
            keys.append(key(t, x, y, scale=(1.0, 1.0) if j else 0.6, opacity=fade if j else 255, picture=spins[(j + i) % 4]))
        keys[-1]["opacity"] = 0
        tracks["coin%d" % i] = keys
    for i in range(3):
        t0 = 0.2 + 0.15 * i
        tracks["spark%d" % i] = [key(0, scale=0.2, opacity=0), key(t0, scale=0.2, opacity=0), key(t0 + 0.12, scale=1.2),
                                 key(t0 + 0.3, scale=0.3, opacity=0), key(d, opacity=0)]
    moves = [Move("ani00", d, False, parts=tracks, ends_hidden=True)]
    return Armature("coin", (70, 50), parts, moves, "mining screen (mineral panel, sale)",
                    sheet=("coin_parts.plist", list(pic.values())))


def box_pictures():
    def panel(p):
        body = RoundRect(3, 3, 164, 60, 12)
        p.lit(body, (196, 52, 44), shine=0.4, edge=2.0)
        for x in (10, 136):
            band = RoundRect(x, 10, 24, 46, 4)
            p.fill(band.grown(1.5), INK)
            p.fill(band, HAZARD)
            for k in range(-2, 6):
                y0 = 10 + k * 12
                p.fill(Poly([(x, y0 + 12), (x + 24, y0), (x + 24, y0 + 6), (x, y0 + 18)]), HAZARD_YELLOW, clip=band)
        screen = RoundRect(40, 12, 90, 42, 8)
        p.fill(screen.grown(2), INK)
        p.fill(screen, Vertical([(12, (70, 16, 20)), (54, (40, 8, 12))]))
        # A storage gauge filled to the brim.
        gauge = RoundRect(48, 38, 74, 9, 4)
        p.fill(gauge.grown(1.2), INK)
        p.fill(gauge, STORAGE)
        p.fill(RoundRect(50, 39.5, 70, 3, 1.5), lighter(STORAGE, 0.5))

    def crate(p):
        box = RoundRect(6, 18, 34, 22, 3)
        p.lit(box, (176, 120, 64), outline=1.5, shine=0.45, edge=1.0)
        p.line([(8, 26), (38, 26)], 1.2, darker((176, 120, 64), 0.35))
        for x, y, r, h in ((12, 17, 5, 0), (22, 13, 6, 1), (32, 17, 5, 2), (17, 8, 4.2, 3), (28, 8, 4.4, 4)):
            gem(p, x, y, r, GEM_HUES[h], outline=1)

    def bang(p):
        mark = Union(RoundRect(7, 2, 8, 22, 4), Ellipse(11, 30, 4.2))
        p.lit(mark, HAZARD_YELLOW, outline=2, shine=0.5, edge=1.0)

    def lamp(on):
        def draw(p):
            if on:
                p.glow(20, 20, 20, (255, 200, 60), 1.0)
            dome = Ellipse(20, 20, 12)
            p.lit(dome, (255, 214, 70) if on else (150, 110, 40), outline=2, shine=0.6 if on else 0.25, edge=1.4)
            p.fill(RoundRect(12, 28, 16, 5, 2).grown(1.5), INK)
            p.fill(RoundRect(12, 28, 16, 5, 2), STEEL)
        return draw

    return {
        "box": Picture("box_ani_box.png", 170, 66, panel),
        "crate": Picture("box_ani_crate.png", 46, 44, crate, pivot=(23, 42)),
        "bang": Picture("box_ani_bang.png", 22, 36, bang),
        "lamp": Picture("box_ani_lamp.png", 40, 40, lamp(True)),
        "lamp_off": Picture("box_ani_lamp_off.png", 40, 40, lamp(False)),
    }


def box_ani():
    pic = box_pictures()
    parts = [
        Part("box", pic["box"], (0, 0)),
        Part("lamp", pic["lamp"], (-64, 0), parent="box", z=2),
        Part("crate", pic["crate"], (6, -20), parent="box", z=1),
        Part("bang", pic["bang"], (44, 4), parent="box", z=2),
    ]
    d = 0.6
    lamps = (pic["lamp"].name, pic["lamp_off"].name)
    tracks = {
        "box": [key(0), key(d * 0.25, rotation=-1.5), key(d * 0.5), key(d * 0.75, rotation=1.5), key(d)],
        # The crate is too full: it hops and its lid of gems shakes.
        "crate": [key(0, scale=(1.06, 0.92)), key(d * 0.2, y=5, scale=(0.96, 1.06)), key(d * 0.4, y=1),
                  key(d * 0.5, scale=(1.06, 0.92)), key(d, scale=(1.06, 0.92))],
        "bang": [key(0, scale=0.9), key(d / 2, scale=1.2), key(d, scale=0.9)],
        "lamp": [key(0, picture=lamps[0]), key(d / 2, picture=lamps[1]), key(d)],
    }
    moves = [Move("ani01", d, True, parts=tracks)]
    return Armature("box_ani", (170, 70), parts, moves, "mining screen (mineral panel, storage full)",
                    sheet=("box_ani0.plist", list(pic.values())))


# --- the treasure cube -------------------------------------------------------------------------
# Surfaces, waits and sinks at a spot of the drill panel (its centre at the armature's position);
# opens and pays out in the middle of the screen, where the game places it at (480, 320).

def cube_pictures():
    pics = {}
    teal = (80, 230, 210)

    def base(p):
        front = RoundRect(4, 4, 40, 34, 4)
        p.lit(front, (70, 64, 96), shine=0.35, edge=1.8)
        inner = RoundRect(10, 10, 28, 22, 2)
        p.fill(inner.grown(1), INK)
        p.fill(inner, Vertical([(10, (40, 60, 80)), (32, (20, 30, 44))]))
        # Runes that glow.
        for pts in (((14, 14), (14, 26), (20, 26)), ((24, 13), (30, 19), (24, 25)), ((34, 14), (34, 28))):
            p.line(pts, 3.2, (40, 140, 130))
            p.line(pts, 1.4, (170, 255, 240))
        for x, y in ((4, 4), (44, 4), (4, 38), (44, 38)):
            corner = RoundRect(x - 5 if x > 4 else x - 1, y - 5 if y > 4 else y - 1, 6, 6, 1.5)
            p.lit(corner, GOLD, outline=1, shine=0.5, edge=0.6)

    def lid(p):
        slab = RoundRect(2, 4, 44, 10, (4, 4, 1, 1))
        p.lit(slab, (92, 84, 124), shine=0.45, edge=1.2)
        p.fill(RoundRect(4, 11, 40, 2, 0), GOLD, clip=slab)
        gem(p, 24, 6, 5.5, (90, 230, 220), outline=1.2)

    def glow(p):
        p.glow(48, 48, 46, teal, 0.85)

    def rays(p):
        for i in range(10):
            a = math.radians(36 * i)
            tip = (80 + 78 * math.cos(a), 80 + 78 * math.sin(a))
            side = math.radians(36 * i + 90)
            w = 7 if i % 2 else 11
            p.fill(Poly([(80 + w * math.cos(side), 80 + w * math.sin(side)), tip,
                         (80 - w * math.cos(side), 80 - w * math.sin(side))]),
                   Radial(80, 80, [(0, (255, 250, 210, 230)), (78, (255, 220, 120, 0))]))
        p.glow(80, 80, 30, (255, 250, 220), 1.0)

    def dirt(p):
        stone(p, 7, 6, 5, 3, DIRT)

    def shadow(p):
        p.fill(Ellipse(24, 5, 22, 4), (8, 12, 26, 140))

    pics["base"] = Picture("cube/base.png", 48, 42, base, res=4, pivot=(24, 41))
    pics["lid"] = Picture("cube/lid.png", 48, 16, lid, res=4, pivot=(3, 13))
    pics["glow"] = Picture("cube/glow.png", 96, 96, glow, res=2)
    pics["rays"] = Picture("cube/rays.png", 160, 160, rays, res=2)
    pics["dirt"] = Picture("cube/dirt.png", 14, 12, dirt, res=3)
    pics["shadow"] = Picture("cube/shadow.png", 48, 10, shadow, res=3)
    pics["spark"] = Picture("cube/spark.png", 16, 16, lambda p: sparkle(p, 8, 8, 7, (220, 255, 250)), res=3)
    for k in range(3):
        pics["gem%d" % k] = Picture("cube/gem%d.png" % k, 16, 16, lambda p, k=k: gem(p, 8, 8, 6.5, GEM_HUES[k * 2 + 1]), res=4)
    pics["coin"] = Picture("cube/coin.png", 16, 16, lambda p: coin_face(p, 8, 8, 6.5), res=4)
    return pics


def cube():
    pic = cube_pictures()
    parts = [
        Part("shadow", pic["shadow"], (0, -20), z=-3),
        Part("glow", pic["glow"], (0, 0), z=-2, opacity=150),
        Part("rays", pic["rays"], (0, 4), z=-1),
        Part("cube", None, (0, 0)),
        Part("base", pic["base"], (0, -20), parent="cube"),
        Part("lid", pic["lid"], (-21, 17), parent="cube", z=1),
    ]
    loot = [("gem0", -34, 46), ("coin1", 26, 54), ("gem1", -12, 62), ("coin2", 40, 30), ("gem2", 8, 58), ("coin3", -44, 26)]
    for name, _, _ in loot:
        parts.append(Part(name, pic[name.rstrip("0123456789") + ("" if name.startswith("coin") else name[-1])], (0, 8), z=2))
    sparks = [(-22, 18, 0.0), (20, 22, 0.33), (2, 30, 0.66)]
    parts += [Part("spark%d" % i, pic["spark"], (x, y), z=3) for i, (x, y, _) in enumerate(sparks)]
    clods = [(-1, 26, 20), (1, 30, 26), (-1, 14, 30), (1, 18, 16)]
    parts += [Part("dirt%d" % i, pic["dirt"], (0, -18), z=2) for i in range(len(clods))]
    quiet = ["rays"] + [n for n, _, _ in loot]

    def off(d, names):
        return {n: hidden(d) for n in names}

    def twinkle(d):
        out = {}
        for i, (_, _, phase) in enumerate(sparks):
            out["spark%d" % i] = staggered(d, lambda u: {"scale": 0.2 + math.sin(math.pi * u),
                                                         "opacity": int(255 * math.sin(math.pi * u))}, 6, phase)
        return out

    def clods_fly(d, t0, t1, up=True):
        out = {}
        for i, (side, reach, height) in enumerate(clods):
            keys = [key(0, opacity=0), key(t0, opacity=0)]
            for j in range(1, 7):
                u = j / 6
                x, y = arc(u, (0, 0), (side * reach, -6), height)
                keys.append(key(t0 + (t1 - t0) * u, x, y, rotation=side * 200 * u, opacity=255 if u < 0.7 else 255 * (1 - u) / 0.3))
            keys[-1]["opacity"] = 0
            if keys[-1]["time"] < d:
                keys.append(key(d, opacity=0))
            out["dirt%d" % i] = keys
        return out

    dirt_names = ["dirt%d" % i for i in range(len(clods))]
    spark_names = ["spark%d" % i for i in range(len(sparks))]

    # Surfacing: pushes up out of the ground, throwing dirt, and lands with a little bounce.
    d = 1.0
    surface = off(d, quiet + spark_names)
    surface.update({"cube": [key(0, y=-28, scale=(0.6, 0.2), opacity=0), key(0.15, y=-22, scale=(0.7, 0.5), opacity=255),
                             key(0.55, y=8, scale=(0.95, 1.12)), key(0.75, y=0, scale=(1.1, 0.9)), key(0.9, scale=(0.97, 1.04)),
                             key(d)],
                    "shadow": [key(0, scale=0.3, opacity=0), key(0.5, scale=0.8), key(d)],
                    "glow": [key(0, scale=0.3, opacity=0), key(0.6, scale=0.8, opacity=120), key(d)]})
    surface.update(clods_fly(d, 0.05, 0.7))
    # Waiting for a touch: bobs, glows, its lid rattles now and then, sparks twinkle.
    wait = off(d, quiet + dirt_names)
    wait.update({"cube": sampled(d, lambda u: {"y": 5 * math.sin(math.pi * u) ** 2}, 8),
                 "lid": [key(0), key(0.55), key(0.62, y=2, rotation=-10), key(0.69), key(0.76, y=1.5, rotation=-7), key(0.83),
                         key(d)],
                 "glow": sampled(d, lambda u: {"scale": 0.9 + 0.2 * math.sin(math.pi * u) ** 2,
                                               "opacity": 180 + 75 * math.sin(math.pi * u) ** 2}, 8),
                 "shadow": sampled(d, lambda u: {"scale": 1 - 0.15 * math.sin(math.pi * u) ** 2}, 8)})
    wait.update(twinkle(d))
    # Sinking away untouched: a last shiver, then down into the ground.
    sink = off(d, quiet + spark_names)
    sink.update({"cube": [key(0), key(0.1, x=-1.5), key(0.2, x=1.5), key(0.3, y=4, scale=(0.95, 1.06)),
                          key(d, y=-30, scale=(0.6, 0.2), opacity=0)],
                 "shadow": [key(0), key(0.5), key(d, scale=0.3, opacity=0)],
                 "glow": [key(0), key(d, scale=0.3, opacity=0)]})
    sink.update(clods_fly(d, 0.4, d))
    # Opening, in the middle of the screen: grows, rattles harder and harder, light leaks out.
    d1 = 1.2
    opening = off(d1, [n for n, _, _ in loot] + dirt_names + spark_names)
    opening.update({"shadow": hidden(d1),
                    "cube": [key(0), key(0.45), key(0.55, rotation=-6), key(0.65, rotation=6), key(0.75, rotation=-8),
                             key(0.85, rotation=8), key(0.95, rotation=-10), key(1.05, rotation=10), key(d1)],
                    "lid": [key(0), key(0.6), key(0.7, y=2, rotation=-8), key(0.8), key(0.9, y=3, rotation=-12), key(1.0),
                            key(1.1, y=3, rotation=-14), key(d1, y=1, rotation=-4)],
                    "glow": [key(0, opacity=150), key(0.4, scale=1.2), key(d1, scale=1.5, opacity=255)],
                    "rays": [key(0, scale=0.2, opacity=0), key(0.9, scale=0.25, opacity=0), key(d1, scale=0.4, rotation=10,
                                                                                              opacity=180)]})
    # Paying out: the lid flies open, light bursts out with the treasure, then it all fades.
    d2 = 1.5
    pay = off(d2, dirt_names + spark_names)
    pay.update({"shadow": hidden(d2),
                "lid": [key(0, y=1, rotation=-4), key(0.15, x=-4, y=10, rotation=-95), key(0.25, x=-5, y=8, rotation=-120),
                        key(0.35, x=-5, y=9, rotation=-112), key(1.1, x=-5, y=9, rotation=-112), key(d2, x=-5, y=9, rotation=-112,
                                                                                                   opacity=0)],
                "cube": [key(0), key(0.1, scale=(1.08, 0.92)), key(0.25), key(1.1), key(d2, scale=0.8, opacity=0)],
                "rays": [key(0, scale=0.4, rotation=10, opacity=180), key(0.3, scale=1.0, rotation=25, opacity=255),
                         key(1.0, scale=1.2, rotation=50, opacity=200), key(d2, scale=1.3, rotation=60, opacity=0)],
                "glow": [key(0, scale=1.5), key(0.3, scale=2.0), key(d2, scale=2.2, opacity=0)]})
    for i, (name, dx, up) in enumerate(loot):
        t0 = 0.1 + 0.05 * i
        keys = [key(0, scale=0.3, opacity=0), key(t0, scale=0.3, opacity=0)]
        for j in range(1, 9):
            u = j / 8
            x, y = arc(u, (0, 6), (dx * 0.5, up * 0.4), up * 0.45)
            keys.append(key(t0 + (1.2 - t0) * u, x, y, scale=0.6 + 0.5 * u, rotation=(-1) ** i * 30 * u,
                            opacity=255 if u < 0.75 else 255 * (1 - u) / 0.25))
        keys[-1]["opacity"] = 0
        keys.append(key(d2, opacity=0))
        pay[name] = keys
    # The opening and the payout are shown three times bigger, by the body.
    moves = [Move("ani_01", d1, False, body=[key(0), key(0.4, scale=3.0), key(d1, scale=3.3)], parts=opening),
             Move("ani_02", d2, False, body=[key(0, scale=3.3), key(d2, scale=3.3)], parts=pay),
             Move("ani_04", d, True, parts=wait),
             Move("ani_05", d, False, parts=surface),
             Move("ani_06", d, False, parts=sink)]
    return Armature("cube", (48, 48), parts, moves, "mining screen (drill panel cube, opening and hero's cube)",
                    sheet=("cube_parts.plist", list(pic.values())))


# --- the spaceship event, the ground cannon and the star refinery --------------------------------
# All of these are placed at the middle of the screen (480, 320); each thing stands where the
# game's touch areas are: the spaceship hovers over (477, 546), the ground cannon stands at
# (350, 70), the refinery at (649, 49).
UFO_AT = (0, 226)
CANNON_AT = (-130, -250)
BARREL_AT = (0, 14)           # the barrel's pivot in the cannon's space
REFINERY_AT = (169, -271)
_aim = (UFO_AT[0] - CANNON_AT[0] - BARREL_AT[0], UFO_AT[1] - CANNON_AT[1] - BARREL_AT[1])
AIM = math.degrees(math.atan2(_aim[0], _aim[1]))    # clockwise from straight up
BARREL_LENGTH = 50
MUZZLE_AT = (CANNON_AT[0] + BARREL_AT[0] + BARREL_LENGTH * math.sin(math.radians(AIM)),
             CANNON_AT[1] + BARREL_AT[1] + BARREL_LENGTH * math.cos(math.radians(AIM)))


def cannon_pictures():
    pics = {}

    def saucer(p):
        p.glow(60, 30, 28, ALIEN, 0.5)
        dome = Ellipse(60, 22, 24, 18, start=180, end=360)
        glass(p, dome, outline=2, tint=(130, 240, 170))
        p.fill(Ellipse(60, 14, 6, 7), (80, 170, 90))                      # the pilot
        p.fill(Ellipse(57.5, 12.5, 1.6, 2.2), INK)
        p.fill(Ellipse(62.5, 12.5, 1.6, 2.2), INK)
        hull = Ellipse(60, 28, 56, 12)
        p.lit(hull, STEEL_LIGHT, shine=0.6, edge=1.8)
        p.fill(RoundRect(6, 26, 108, 4, 2), STEEL_DARK, clip=hull)
        p.lit(Ellipse(60, 36, 30, 6), STEEL_DARK, outline=1.5, shine=0.3, edge=0.8)
        p.fill(Ellipse(60, 39, 14, 2.5), (160, 255, 180))

    def light(p):
        p.glow(6, 6, 6, HAZARD_YELLOW, 1.0)
        p.fill(Ellipse(6, 6, 2.4).grown(0.8), INK)
        p.fill(Ellipse(6, 6, 2.4), (255, 250, 190))

    def beam(p):
        cone = Poly([(28, 0), (44, 0), (70, 140), (2, 140)])
        p.fill(cone, Vertical([(0, (160, 255, 180, 170)), (140, (160, 255, 180, 40))]))
        for y in range(14, 140, 22):
            w = 8 + 26 * y / 140
            p.fill(Ellipse(36, y, w, 2.5), (220, 255, 225, 90), clip=cone)

    def base(p):
        p.lit(RoundRect(4, 16, 68, 18, 8), STEEL_DARK, shine=0.35, edge=1.4)
        for x in (14, 28, 42, 56):
            p.lit(Ellipse(x + 2, 28, 5.5), STEEL, outline=1.5, shine=0.4, edge=0.8)
        turret = Union(Ellipse(38, 14, 20, 14, start=180, end=360), RoundRect(18, 12, 40, 8, 2))
        p.lit(turret, (70, 130, 96), shine=0.45, edge=1.4)
        p.fill(RoundRect(20, 16, 36, 3, 0), HAZARD, clip=turret)

    def barrel(p):
        tube = RoundRect(4, 6, 12, 46, 3)
        p.lit(tube, STEEL_LIGHT, shine=0.5, edge=1.2)
        p.lit(RoundRect(1, 2, 18, 9, 3), STEEL_DARK, shine=0.4, edge=0.8)
        p.fill(RoundRect(4, 30, 12, 4, 0), HAZARD, clip=tube)

    def muzzle(p):
        p.glow(20, 20, 20, (255, 200, 80), 1.0)
        p.fill(star(20, 20, 19, 6, 6), (255, 240, 170))

    def radar(p):
        p.fill(Ellipse(5, 5, 3.6).grown(0.8), INK)
        p.fill(Ellipse(5, 5, 3.6), ALERT)
        p.fill(Ellipse(4, 4, 1.2), (255, 220, 210))

    def shell(p):
        p.glow(12, 12, 12, (255, 200, 60), 1.0)
        p.fill(Ellipse(12, 12, 4.5).grown(1), INK)
        p.fill(Ellipse(12, 12, 4.5), (255, 250, 200))

    def trail(p):
        p.fill(Poly([(2, 0), (10, 0), (6, 50)]), Vertical([(0, (255, 210, 90, 220)), (50, (255, 150, 40, 0))]))

    def fireball(p):
        p.glow(50, 50, 50, FIRE, 1.0)
        shape = Union(*(Ellipse(50 + 26 * math.cos(math.radians(a)), 50 + 22 * math.sin(math.radians(a)), 18)
                        for a in range(0, 360, 60)), Ellipse(50, 50, 26))
        p.fill(shape.grown(2), (120, 30, 10))
        p.fill(shape, Radial(50, 50, [(0, (255, 250, 210)), (18, HAZARD_YELLOW), (36, FIRE), (48, (200, 60, 20))]))

    def flash(p):
        p.glow(70, 70, 70, (255, 250, 220), 1.0)
        p.fill(star(70, 70, 64, 14, 10, turn=0), (255, 255, 240, 170))

    def half(side):
        def draw(p):
            hull = Ellipse(30 if side < 0 else 0, 14, 30, 10, start=90 if side < 0 else -90, end=270 if side < 0 else 90)
            p.lit(hull, STEEL_LIGHT, shine=0.5, edge=1.2)
            p.fill(Poly([(30, 4), (26, 10), (31, 14), (27, 20), (30, 24)]).moved(0, 0), INK)
        return draw

    def dome_bit(p):
        glass(p, Ellipse(14, 14, 12, 9, start=180, end=360), outline=1.5, tint=(130, 240, 170))

    def smoke(p):
        puff(p, 18, 18, 13, (110, 112, 124), outline=1.5)

    def refinery(p):
        p.lit(RoundRect(4, 30, 70, 34, 6), (120, 86, 180), shine=0.45, edge=1.6)
        p.ink(RoundRect(8, 52, 62, 6, 0), 1)
        hazard_band(p, 8, 52, 62, 6)
        p.lit(Ellipse(39, 30, 24, 10), (160, 130, 220), shine=0.4, edge=1.0)
        p.lit(RoundRect(60, 8, 10, 26, 2), STEEL, shine=0.4, edge=0.8)
        p.lit(RoundRect(57, 4, 16, 7, 2), STEEL_DARK, shine=0.3, edge=0.6)
        windows(p, 14, 38, 30, 9, 2, lit=(255, 220, 120))

    def big_star(p):
        p.glow(20, 20, 20, (255, 230, 120), 0.8)
        s = star(20, 20, 16, 7)
        p.lit(s, HAZARD_YELLOW, outline=2, shine=0.6, edge=1.0)

    def steam(p):
        puff(p, 12, 12, 9, (230, 234, 244), outline=1)

    pics["saucer"] = Picture("cannon/saucer.png", 120, 46, saucer)
    pics["light"] = Picture("cannon/light.png", 12, 12, light, res=3)
    pics["beam"] = Picture("cannon/beam.png", 72, 140, beam, pivot=(36, 0))
    pics["base"] = Picture("cannon/base.png", 76, 40, base, pivot=(38, 36))
    pics["barrel"] = Picture("cannon/barrel.png", 20, 54, barrel, pivot=(10, 52))
    pics["muzzle"] = Picture("cannon/muzzle.png", 40, 40, muzzle)
    pics["radar"] = Picture("cannon/radar.png", 10, 10, radar, res=3)
    pics["shell"] = Picture("cannon/shell.png", 24, 24, shell)
    pics["trail"] = Picture("cannon/trail.png", 12, 52, trail, pivot=(6, 0))
    pics["fireball"] = Picture("cannon/fireball.png", 100, 100, fireball)
    pics["flash"] = Picture("cannon/flash.png", 140, 140, flash)
    pics["half_left"] = Picture("cannon/half_left.png", 32, 28, half(-1))
    pics["half_right"] = Picture("cannon/half_right.png", 32, 28, half(1))
    pics["dome_bit"] = Picture("cannon/dome_bit.png", 28, 18, dome_bit)
    pics["smoke"] = Picture("cannon/smoke.png", 36, 36, smoke)
    pics["refinery"] = Picture("cannon/refinery.png", 78, 66, refinery, pivot=(39, 64))
    pics["star"] = Picture("cannon/star.png", 40, 40, big_star)
    pics["steam"] = Picture("cannon/steam.png", 24, 24, steam)
    pics["coin"] = Picture("cannon/coin.png", 16, 16, lambda p: coin_face(p, 8, 8, 6.5), res=3)
    for k in range(3):
        pics["gem%d" % k] = Picture("cannon/gem%d.png" % k, 16, 16, lambda p, k=k: gem(p, 8, 8, 6.5, GEM_HUES[k + 2]), res=3)
    return pics


def cannon():
    pic = cannon_pictures()
    parts = [
        # The ground cannon.
        Part("gun", None, CANNON_AT),
        Part("barrel", pic["barrel"], BARREL_AT, parent="gun", rotation=AIM, z=-1),
        Part("muzzle", pic["muzzle"], (0, BARREL_LENGTH), parent="barrel", z=1),
        Part("base", pic["base"], (0, -20), parent="gun"),
        Part("radar", pic["radar"], (-22, -6), parent="gun", z=1),
        # The star refinery.
        Part("refinery", None, REFINERY_AT),
        Part("tank", pic["refinery"], (0, -30), parent="refinery"),
        Part("star", pic["star"], (0, 26), parent="refinery", z=1),
        Part("steam", pic["steam"], (26, 34), parent="refinery", z=-1),
        # The spaceship, with its beam and what it lifts.
        Part("ufo", None, UFO_AT),
        Part("beam", pic["beam"], (0, -8), parent="ufo", z=-2, scale=(1.15, -1.8)),
    ]
    loot = ["loot0", "loot1", "loot2"]
    parts += [Part(n, pic["coin"], (0, -220), parent="ufo", z=-1) for n in loot]
    parts += [Part("saucer", pic["saucer"], (0, 0), parent="ufo")]
    lights = ["light0", "light1", "light2", "light3", "light4"]
    parts += [Part(n, pic["light"], (-44 + 22 * i, -5 + (2 if i in (0, 4) else 0)), parent="ufo", z=1)
              for i, n in enumerate(lights)]
    parts += [
        # The cannon's shot.
        Part("shot", None, MUZZLE_AT),
        Part("trail", pic["trail"], (0, 0), parent="shot", z=-1),
        Part("shell", pic["shell"], (0, 0), parent="shot"),
        # The explosion, where the spaceship was.
        Part("blast", None, UFO_AT),
        Part("smoke0", pic["smoke"], (0, 0), parent="blast", z=-1),
        Part("smoke1", pic["smoke"], (0, 0), parent="blast", z=-1),
        Part("half_left", pic["half_left"], (-14, 0), parent="blast", z=1),
        Part("half_right", pic["half_right"], (14, 0), parent="blast", z=1),
        Part("dome_bit", pic["dome_bit"], (0, 12), parent="blast", z=1),
        Part("fireball", pic["fireball"], (0, 0), parent="blast", z=2),
        Part("flash", pic["flash"], (0, 0), parent="blast", z=3),
    ]
    looks = ["gun", "refinery", "ufo", "shot", "blast"]

    def only(d, *shown):
        return {n: hidden(d) for n in looks if n not in shown}

    def chase(d, rounds=2):
        # The rim lights run round, one bright at a time.
        out = {}
        for i, n in enumerate(lights):
            out[n] = staggered(d, lambda u: {"opacity": 255 if (u * rounds * len(lights)) % len(lights) < 1.2 else 70}, 10,
                               i / len(lights))
            out[n][0]["opacity"] = out[n][-1]["opacity"]
        return out

    def blast(d, t0, dur):
        """The explosion from t0 for dur seconds; nothing shows before or after."""
        def span(frames):
            keys = [key(0, opacity=0)] + [key(t0 + dur * u, **v) for u, v in frames]
            if keys[-1]["time"] < d:
                keys.append(key(d, opacity=0))
            return keys
        out = {"flash": span([(0, {"scale": 0.3, "opacity": 0}), (0.05, {"scale": 1.0}),
                                       (0.35, {"scale": 1.8, "opacity": 0})]),
               "fireball": span([(0, {"scale": 0.2, "opacity": 0}), (0.08, {"scale": 0.8}),
                                             (0.45, {"scale": 1.4, "opacity": 230}), (0.85, {"scale": 1.6, "opacity": 0})]),
               "smoke0": span([(0.1, {"scale": 0.4, "opacity": 0}), (0.3, {"x": -18, "y": 10, "scale": 1.2}),
                                         (1.0, {"x": -30, "y": 30, "scale": 2.0, "opacity": 0})]),
               "smoke1": span([(0.15, {"scale": 0.4, "opacity": 0}), (0.35, {"x": 16, "y": 6, "scale": 1.1}),
                                         (1.0, {"x": 34, "y": 26, "scale": 1.9, "opacity": 0})])}
        for name, side, drop in (("half_left", -1, -60), ("half_right", 1, -70), ("dome_bit", 0.3, 40)):
            frames = [(0, {"opacity": 0})]
            for j in range(1, 7):
                u = j / 6
                x, y = arc(u, (0, 0), (side * 90, drop), 50)
                frames.append((u * 0.95, {"x": x, "y": y, "rotation": side * 300 * u + (90 if side == 0.3 else 0) * u,
                                          "opacity": 255 if u < 0.6 else 255 * (1 - u) / 0.4}))
            frames[1] = (0.02, dict(frames[1][1], opacity=255))
            out[name] = span(frames)
            out[name][-1]["opacity"] = 0
        return out

    ux, uy = UFO_AT
    moves = []
    # The ground cannon on guard: its barrel follows the spaceship's spot, its light blinks.
    d = 2.0
    m = only(d, "gun")
    m.update({"barrel": sampled(d, lambda u: {"rotation": 4 * math.sin(2 * math.pi * u)}, 8),
              "muzzle": hidden(d),
              "radar": [key(0), key(0.45), key(0.5, opacity=50), key(1.45, opacity=50), key(1.5), key(d)]})
    moves.append(Move("ani_cannon", d, True, parts=m))
    # The refinery turns its star and lets off steam.
    d = 1.5
    m = only(d, "refinery")
    m.update({"star": sampled(d, lambda u: {"rotation": 360 * u, "scale": 1 + 0.12 * math.sin(2 * math.pi * u),
                                            "y": 3 * math.sin(2 * math.pi * u)}, 8),
              "steam": staggered(d, lambda u: {"y": 30 * u, "x": 6 * u, "scale": 0.5 + u,
                                               "opacity": 0 if u in (0.0, 1.0) else int(220 * (1 - u))}, 6, 0.0),
              "tank": [key(0), key(d / 2, scale=(1.02, 0.98)), key(d)]})
    moves.append(Move("ani_starrefine", d, True, parts=m))
    # Arrives from the upper left, braking, and settles into its hover; the hover starts when
    # this completes.
    d = 1.5
    m = only(d, "ufo")
    m["ufo"] = sampled(1.2, lambda u: {"x": -620 + (620 + ux) * ease_out(u) - ux, "y": 420 + (uy + 14 - 420) * ease_out(u) - uy,
                                       "scale": 0.5 + 0.55 * ease_out(u), "rotation": -18 * (1 - u) + 6 * math.sin(math.pi * u)},
                       12) + [key(1.35, y=-6, rotation=-3), key(d)]
    m.update({n: hidden(d) for n in ["beam"] + loot})
    m.update(chase(d, 3))
    moves.append(Move("ani_ufo0", d, False, parts=m))
    # Hovering while it steals (5 s): the beam pulls coins, or minerals, up into the ship.
    for kind, things in (("coin", [pic["coin"].name] * 3), ("mineral", [pic["gem%d" % k].name for k in range(3)])):
        d = 1.0
        m = only(d, "ufo")
        sway = 8 if kind == "coin" else 0
        m["ufo"] = sampled(d, lambda u: {"x": sway * math.sin(2 * math.pi * u), "y": 6 * math.sin(2 * math.pi * u) ** 2,
                                         "rotation": (3 if sway else 0) * math.sin(2 * math.pi * u),
                                         "scale": 1 + (0 if sway else 0.04) * math.sin(math.pi * u) ** 2}, 8)
        m["beam"] = sampled(d, lambda u: {"opacity": 190 + 65 * math.sin(2 * math.pi * u) ** 2,
                                          "scale": (1 + 0.05 * math.sin(4 * math.pi * u), 1)}, 8)
        for i, n in enumerate(loot):
            m[n] = staggered(d, lambda u, i=i: {"x": 14 * math.sin(2 * math.pi * (u + i / 3)), "y": 205 * u,
                                                "rotation": 180 * u, "scale": 1.2 - 0.7 * u,
                                                "opacity": 0 if u in (0.0, 1.0) else 255}, 8, i / 3)
            m[n][0]["picture"] = things[i]
        m.update(chase(d, 2))
        moves.append(Move("ani_ufo_2_" + kind, d, True, parts=m))
    # The ground cannon's shot: the gun kicks back with a flash, the shell climbs to the
    # spaceship, which bursts.
    d = 1.2
    hit = 0.5
    m = only(d, "gun", "ufo", "shot", "blast")
    m.update({"barrel": [key(0), key(0.06, y=-7), key(0.3), key(d)],
              "base": [key(0), key(0.06, y=-2, scale=(1.03, 0.96)), key(0.25), key(d)],
              "muzzle": [key(0, scale=0.4, opacity=255), key(0.08, scale=1.4, opacity=255), key(0.2, scale=1.6, opacity=0),
                         key(d, opacity=0)],
              "shot": [key(0)] + sampled(hit, lambda u: {"x": (ux - MUZZLE_AT[0]) * u, "y": (uy - MUZZLE_AT[1]) * u}, 5)[1:] +
                      [key(hit + 0.01, x=ux - MUZZLE_AT[0], y=uy - MUZZLE_AT[1], opacity=0),
                       key(d, x=ux - MUZZLE_AT[0], y=uy - MUZZLE_AT[1], opacity=0)],
              "trail": hold(d, rotation=180 + AIM),
              "ufo": [key(0), key(hit, opacity=255), key(hit + 0.02, opacity=0), key(d, opacity=0)],
              "beam": hidden(d)})
    m.update({n: hidden(d) for n in loot})
    m.update(blast(d, hit, d - hit))
    m.update(chase(d, 2))
    moves.append(Move("ani_ufo_3", d, False, parts=m))
    # Leaving with the loot: tips, then shoots off to the upper right.
    d = 1.5
    m = only(d, "ufo")
    m["ufo"] = [key(0), key(0.3, x=40, y=24, rotation=8)] + \
        sampled(1.2, lambda u: {"x": 40 + (700 - ux - 40) * ease_in(u), "y": 24 + (480 - uy - 24) * ease_in(u),
                                "rotation": 8 + 10 * u, "scale": 1 - 0.5 * u, "opacity": 255 - 105 * u}, 8)[1:]
    for k in m["ufo"][2:]:
        k["time"] += 0.3
    m.update({n: hidden(d) for n in ["beam"] + loot})
    m.update(chase(d, 4))
    moves.append(Move("ani_ufo_4", d, False, parts=m))
    # Shot down by the player's touch: it bursts where it hovered.
    d = 1.0
    m = only(d, "blast")
    m.update(blast(d, 0, d))
    moves.append(Move("ani_ufo_5", d, False, parts=m))
    order = ["ani_cannon", "ani_starrefine", "ani_ufo0", "ani_ufo_2_coin", "ani_ufo_2_mineral", "ani_ufo_3", "ani_ufo_4",
             "ani_ufo_5"]
    moves.sort(key=lambda mv: order.index(mv.name))
    return Armature("cannon", (120, 80), parts, moves, "mining screen (spaceship event, ground cannon, star refinery)",
                    sheet=("cannon_parts.plist", list(pic.values())))


# --- the hero ----------------------------------------------------------------------------------
# Flies across the sky at height 507, from x = -150 to 990 in 4 s (the event moves him); touched,
# he loops away and the cube he leaves opens in the middle of the screen.

def hero_pictures():
    pics = {}
    suit, trim = (58, 96, 210), GOLD

    def body(p):
        # Lying along the flight, head to the right: legs, then the torso.
        p.lit(RoundRect(4, 14, 30, 10, 5), darker(suit, 0.15), shine=0.4, edge=1.0)
        p.lit(RoundRect(2, 22, 26, 9, 4.5), darker(suit, 0.3), outline=2, shine=0.3, edge=0.9)
        p.lit(RoundRect(0, 13, 9, 11, 3), STEEL_DARK, outline=1.5, shine=0.3, edge=0.6)
        p.lit(RoundRect(0, 21, 8, 10, 3), STEEL_DARK, outline=1.5, shine=0.3, edge=0.6)
        torso = RoundRect(28, 8, 36, 22, 9)
        p.lit(torso, suit, shine=0.5, edge=1.4)
        p.fill(RoundRect(30, 17, 32, 4, 1), trim, clip=torso)
        p.fill(star(50, 14, 5, 2.2), trim)
        p.lit(RoundRect(34, 0, 22, 10, 3), STEEL_LIGHT, outline=1.5, shine=0.4, edge=0.7)   # the jet pack

    def head(p):
        helm = Ellipse(12, 12, 11)
        p.lit(helm, WHITE, shine=0.3, edge=1.2)
        visor = Ellipse(15, 13, 6.5, 5.5)
        p.fill(visor.grown(1), INK)
        p.fill(visor, Vertical([(7, (150, 230, 255)), (18, (40, 110, 180))]))
        p.fill(Ellipse(13.5, 11, 2.2, 1.4), (255, 255, 255, 220))
        p.fill(RoundRect(2, 4, 5, 3, 1), trim)

    def arm(p):
        p.lit(RoundRect(2, 3, 24, 8, 4), suit, outline=1.5, shine=0.45, edge=0.8)
        p.lit(Ellipse(27, 7, 5.5), WHITE, outline=1.5, shine=0.3, edge=0.6)

    def cape(phase):
        def draw(p):
            wave = [6 * math.sin(phase * math.pi / 2 + i * 1.3) for i in range(5)]
            top = [(50, 4), (38, 3 + wave[0] * 0.3), (26, 2 + wave[1] * 0.6), (14, 3 + wave[2]), (2, 5 + wave[3])]
            bottom = [(2, 20 + wave[4]), (14, 22 + wave[2]), (26, 24 + wave[1] * 0.6), (38, 22 + wave[0] * 0.3), (50, 16)]
            shape = Poly(top + bottom)
            p.lit(shape, (214, 48, 52), shine=0.35, edge=1.2)
        return draw

    def jet(phase):
        def draw(p):
            flame(p, 8, 1, 12, 26, flicker=phase)
        return draw

    pics["body"] = Picture("hero/body.png", 66, 34, body, pivot=(44, 18))
    pics["head"] = Picture("hero/head.png", 24, 24, head, res=3, pivot=(6, 14))
    pics["arm"] = Picture("hero/arm.png", 34, 14, arm, pivot=(4, 7))
    for k in range(3):
        pics["cape%d" % k] = Picture("hero/cape%d.png" % k, 54, 34, cape(k), pivot=(50, 8))
    pics["jet_a"] = Picture("hero/jet_a.png", 16, 30, jet(0.0), pivot=(8, 1))
    pics["jet_b"] = Picture("hero/jet_b.png", 16, 30, jet(1.0), pivot=(8, 1))
    pics["spark"] = Picture("hero/spark.png", 16, 16, lambda p: sparkle(p, 8, 8, 7), res=3)
    return pics


def hero():
    pic = hero_pictures()
    parts = [
        Part("hero", None, (0, 0)),
        Part("cape", pic["cape0"], (8, 8), parent="hero", z=-2),
        Part("jet", pic["jet_a"], (-2, 14), parent="hero", z=-1, rotation=90),
        Part("body", pic["body"], (0, 0), parent="hero"),
        Part("head", pic["head"], (20, 5), parent="hero", z=2, scale=1.15),
        Part("arm", pic["arm"], (12, -3), parent="hero", z=1, rotation=18),
        Part("spark0", pic["spark"], (-40, 0), z=3),
        Part("spark1", pic["spark"], (-56, 10), z=3),
        Part("spark2", pic["spark"], (-70, -6), z=3),
    ]
    capes = [pic["cape%d" % k].name for k in range(3)]
    jets = (pic["jet_a"].name, pic["jet_b"].name)
    d = 0.6
    fly = {"hero": sampled(d, lambda u: {"y": 8 * math.sin(2 * math.pi * u), "rotation": -6 - 3 * math.cos(2 * math.pi * u)}, 8),
           "cape": [key(d * i / 6, scale=(1, 1 + 0.1 * (i % 2)), picture=capes[i % 3]) for i in range(6)] +
                   [key(d, picture=capes[0])],
           "jet": flicker(d, 6, jets, 1.0, 1.0, jitter=0.12),
           "arm": sampled(d, lambda u: {"rotation": 3 * math.sin(2 * math.pi * u)}, 6)}
    fly["jet"][-1]["picture"] = None
    fly["jet"][0]["picture"] = jets[0]
    for i in range(3):
        fly["spark%d" % i] = staggered(d, lambda u: {"x": -30 * u, "scale": 1.0 - 0.7 * u,
                                                     "opacity": 0 if u in (0.0, 1.0) else int(255 * (1 - u))}, 6, i / 3)
    d2 = 1.0
    # Touched: a happy loop, a burst of sparks, and off he goes up into the sky.
    away = {"hero": sampled(d2, lambda u: {"x": 30 * math.sin(math.pi * u), "y": 20 * u + 60 * ease_in(u),
                                           "rotation": -6 - 360 * ease_in_out(min(1.0, u * 1.4)),
                                           "scale": 1 + 0.3 * math.sin(math.pi * min(1.0, u * 1.4)) - 0.6 * ease_in(u),
                                           "opacity": 255 if u < 0.7 else int(255 * (1 - u) / 0.3)}, 12),
            "cape": [key(d2 * i / 10, picture=capes[i % 3]) for i in range(10)] + [key(d2, picture=capes[1])],
            "jet": flicker(d2, 10, jets, 1.2, 1.6, jitter=0.12)}
    for i, (dx, dy) in enumerate(((-50, 40), (46, 52), (0, -40))):
        away["spark%d" % i] = [key(0, x=40, opacity=0), key(0.1, x=40, scale=0.3),
                               key(0.6, x=40 + dx, y=dy, scale=1.4, rotation=90),
                               key(d2, x=40 + dx * 1.2, y=dy * 1.2, scale=0.4, rotation=180, opacity=0)]
    moves = [Move("ani1", d, True, parts=fly), Move("ani2", d2, False, parts=away)]
    return Armature("hero", (100, 100), parts, moves, "mining screen (hero event)",
                    sheet=("hero_parts.plist", list(pic.values())))


# --- frame animations ---------------------------------------------------------------------------

def glow_frame(k):
    """The amplifier's running glow: a ring of light whose bright dashes step round an eighth of
    their spacing each frame, so four frames loop as a turn."""
    from canvas import Canvas
    c = Canvas(96, 96)
    p = Pen(c, 1)
    p.fill(ring_arc(48, 48, 36, 16, 0, 360, 72), Radial(48, 48, [(26, (255, 170, 40, 0)), (36, (255, 190, 60, 150)),
                                                                  (46, (255, 170, 40, 0))]))
    for i in range(8):
        a = 45 * i + 11.25 * k
        p.fill(ring_arc(48, 48, 36, 6, a, a + 22, 6), (255, 236, 140, 230))
        p.fill(ring_arc(48, 48, 36, 2.4, a + 2, a + 20, 6), (255, 255, 230, 255))
    return c


def rain_frame(k):
    """A quarter of a rain fall: 300 x 300, the same streaks a quarter further down each frame,
    and wrapped on every side, because six copies tile the screen and the frames loop."""
    from canvas import Canvas
    c = Canvas(300, 300)
    p = Pen(c, 1)
    seed, drops = 12345, []
    for _ in range(54):
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        x = seed % 300
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        y = seed % 300
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        drops.append((x, y, 14 + seed % 14))
    for x, y, length in drops:
        y = (y + 75 * k) % 300
        for wx in (-300, 0, 300):
            for wy in (-300, 0, 300):
                x0, y0 = x + wx, y + wy
                if -40 < x0 < 340 and -40 < y0 < 340:
                    p.fill(Line([(x0, y0), (x0 - length * 0.28, y0 + length)], 2.2), (200, 220, 255, 190))
                    p.fill(Line([(x0, y0), (x0 - length * 0.14, y0 + length * 0.5)], 1.0), (255, 255, 255, 170))
    return c


FRAME_ANIMATIONS = [
    # base name, frames, frame size, what draws one frame, who plays it (for the README)
    ("labb_active", 4, 96, 96, glow_frame, "amplifier glow in the mining screen: 0.083 s a frame, looping"),
    ("event/rain", 4, 300, 300, rain_frame, "weather event, six copies over the mining screen: 0.2 s a frame, looping"),
]


def armatures():
    return [drill_build2(), worker2(), factory2(), cargo2(), drill_engine(), drill_drill2(), drill_power(), coin(),
            box_ani(), cube(), cannon(), hero()]
