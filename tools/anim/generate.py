#!/usr/bin/env python3
"""Writes the game's skeletal animations and frame-animation sheets into assets/anim/.

There is no real art yet, so every armature is a few coloured boxes with a motion per movement,
sized and placed so that each screen reads as it will with the final pictures. The names of
files, armatures and movements are the ones the game code asks for and must not change.

    python3 tools/anim/generate.py                 # (re)write assets/anim/
    python3 tools/anim/generate.py --check         # exit 1 when assets/anim/ differs

Everything in assets/anim/ is looked up by its bare name ("hero.ExportJson", "box_ani0.plist",
"event/rain.plist"), so the game adds assets/anim/ as a search path after assets/.

An armature file has one set of parts for all its movements, and a movement's keys move the
whole body. Where one file shows different things in different movements (the cannon file holds
the ground cannon, the spaceship, the shot, the explosion and the refinery), each thing gets its
own "look": its boxes are kept far apart from the other looks' boxes, and each movement's keys
bring its own look to the armature's position, leaving the others far off screen.
"""
import argparse
import math
import os
import struct
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_OUT = os.path.join(REPO, "assets", "anim")
TABLES = os.path.join(REPO, "assets")

# Looks other than the first sit this far from the armature's origin. Any position on screen is
# within OFFSCREEN of any node that draws there, so a look kept beyond it is never seen.
LOOK_SPACING = 20000.0
LOOK_DIRECTIONS = [(0, 0), (1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (-1, -1)]
OFFSCREEN = 2500.0

WORKER_KINDS = 6  # kind 0 plain, kinds 1-5 from the five worker researches


# --- data ---------------------------------------------------------------------------------

class Key:
    """Where the movement's look is shown (relative to the armature's position) at `time`."""

    def __init__(self, time, x=0.0, y=0.0, scale=1.0, rotation=0.0, opacity=255):
        self.time, self.place, self.scale = time, (x, y), scale
        self.rotation, self.opacity = rotation, opacity


class Move:
    def __init__(self, name, duration, loop, keys, look=None, family=None):
        self.name, self.duration, self.loop, self.keys = name, duration, loop, keys
        self.look = look            # None: the armature's first look
        self.family = family        # (pattern, first, last, what) for movements made per level


class Armature:
    def __init__(self, name, size, looks, moves, screens):
        self.name, self.size = name, size
        self.looks = looks          # [(look name, [part, ...])]; part = (name, x, y, w, h, rgb[, picture])
        self.moves = moves
        self.screens = screens      # what shows it, for the README

    @property
    def file(self):
        return self.name + ".ExportJson"


def part(name, x, y, w, h, rgb, picture=""):
    return (name, x, y, w, h, rgb, picture)


def family(pattern, count, duration, loop, keys_for, what):
    """One movement per level, formatted like the game formats it ("ani%02d" % level)."""
    return [Move(pattern % n, duration(n) if callable(duration) else duration, loop, keys_for(n),
                 family=(pattern, 0, count - 1, what)) for n in range(count)]


def level_count(table):
    with open(os.path.join(TABLES, table + ".dat"), encoding="utf-8") as f:
        return int(f.readline().strip())


# Colours, so that the same material looks the same everywhere.
STEEL = (120, 140, 165)
STEEL_DARK = (70, 80, 100)
GLASS = (120, 220, 250)
GOLD = (245, 200, 60)
ORANGE = (245, 140, 40)
RED = (210, 60, 50)
BRICK = (170, 90, 60)
ROOF = (90, 60, 50)
GREEN = (70, 150, 90)
GREEN_DARK = (40, 90, 60)
WHITE = (235, 235, 240)
SMOKE = (190, 190, 200)
YELLOW = (250, 230, 90)
PURPLE = (140, 90, 190)
BROWN = (140, 100, 60)


def pulse(duration, x=0.0, y=0.0, scale=1.0, grow=0.03, rise=0.0, dim=255):
    """A loop that breathes: a little bigger, a little higher and a little dimmer half-way."""
    return [Key(0, x, y, scale), Key(duration / 2, x, y + rise, scale * (1 + grow), opacity=dim),
            Key(duration, x, y, scale)]


# --- the armatures ------------------------------------------------------------------------

def title2():
    logo = [part("plate", 0, 150, 540, 130, STEEL_DARK), part("band", 0, 150, 500, 84, GOLD),
            part("band_shine", -150, 170, 120, 20, WHITE),
            part("planet", 0, -90, 250, 210, BROWN), part("crust", 0, -10, 250, 30, GREEN),
            part("drill", 0, -215, 46, 80, STEEL), part("tip", 0, -265, 18, 24, STEEL_DARK)]
    moves = [
        # The logo drops in; the scene switches to the idle loop when this completes.
        Move("ani_00", 2.0, False, [Key(0, 0, 420, 0.6, opacity=0), Key(1.2, 0, -20, 1.05),
                                    Key(1.6, 0, 8, 0.98), Key(2.0, 0, 0, 1.0)]),
        # Idle; its first loop completing is what lets the player start.
        Move("ani_02", 2.0, True, pulse(2.0, grow=0.02, rise=8)),
    ]
    return Armature("title2", (600, 560), [("logo", logo)], moves, "title screen")


def op2():
    ship = [part("hull", 0, 0, 170, 54, STEEL), part("cockpit", 35, 36, 56, 30, GLASS),
            part("fin", -60, 34, 36, 30, STEEL_DARK), part("flame", -105, 0, 44, 26, ORANGE),
            part("cargo_pod", 0, -36, 90, 22, STEEL_DARK)]
    moves = [
        # Runs under the four captions (16 s), crossing the lower half of the screen.
        Move("ani01", 16.0, False, [Key(0, -560, -150), Key(4, -300, -110, rotation=-3),
                                    Key(8, -40, -140), Key(12, 180, -100, rotation=3),
                                    Key(16, 300, -120)]),
        # The closing flight away; the scene leaves for the map on its first event.
        Move("ani02", 2.5, False, [Key(0, 300, -120), Key(0.8, 380, -40, 0.9, -8),
                                   Key(2.5, 720, 380, 0.3, -15, 0)]),
    ]
    return Armature("op2", (220, 110), [("ship", ship)], moves, "prologue")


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

    moves = [Move("ani0", 4.0, True, pulse(4.0, grow=0.01, rise=4, dim=235))]
    moves += [Move("ani%d" % (i + 1), 1.2, False, zoom(i)) for i in range(5)]
    # The little explorer; the map moves him to and fro itself, this is his step.
    moves.append(Move("ani6", 0.6, True, [Key(0), Key(0.3, 0, 5), Key(0.6)], look="walker"))
    return Armature("mainmap", (960, 640), [("planets", planets), ("walker", walker)], moves, "planet map")


def drill_build2():
    # Drawn from the ground up: the armature's position is where the ship stands.
    ship = [part("leg_left", -52, 16, 16, 32, STEEL_DARK), part("leg_right", 52, 16, 16, 32, STEEL_DARK),
            part("hull", 0, 90, 112, 124, STEEL), part("window", 0, 112, 38, 28, GLASS),
            part("nose", 0, 172, 64, 40, WHITE), part("stripe", 0, 58, 112, 12, ORANGE),
            part("bit", 0, 12, 26, 28, STEEL_DARK)]
    moves = [
        # Landing: falls in from above the screen, slows, settles on its legs.
        Move("ani01", 1.5, False, [Key(0, 0, 560), Key(0.9, 0, 90), Key(1.3, 0, -6, 1.02), Key(1.5)]),
        # Take-off: a crouch, then up and away; the scene changes when this completes.
        Move("ani03", 1.5, False, [Key(0), Key(0.3, 0, -8, 0.98), Key(0.8, 0, 120),
                                   Key(1.5, 0, 660, 0.9, opacity=200)]),
    ]
    return Armature("drill_build2", (140, 200), [("ship", ship)], moves, "mining screen (drill-ship)")


def worker2():
    # Feet at the armature's position, so a lean pivots on them.
    body = [part("legs", 0, 8, 24, 16, STEEL_DARK), part("suit", 0, 30, 30, 30, ORANGE),
            part("head", 0, 54, 22, 20, (250, 215, 180)), part("helmet", 0, 64, 26, 8, YELLOW),
            part("crate", 0, 84, 26, 20, BROWN)]

    def walk(kind, lean):
        # Later kinds are bigger and step more, so the better crews read as such.
        s = 0.9 + 0.06 * kind
        step = 3 + kind
        return [Key(0, 0, 0, s, lean), Key(0.25, 0, step, s, -lean * 0.5), Key(0.5, 0, 0, s, lean)]

    moves = []
    for kind in range(WORKER_KINDS):
        moves.append(Move("ani_%d_01" % kind, 0.5, True, walk(kind, -5),
                          family=("ani_%d_01", 0, WORKER_KINDS - 1, "worker kind")))
        moves.append(Move("ani_%d_02" % kind, 0.5, True, walk(kind, 5),
                          family=("ani_%d_02", 0, WORKER_KINDS - 1, "worker kind")))
    return Armature("worker2", (40, 96), [("worker", body)], moves, "mining screen (workers)")


def factory_scale(level):
    # The upgrade screen shrinks the preview at 8, 11, 12 and 25; the building grows there.
    for first, base, per in ((25, 1.45, 0.004), (12, 1.32, 0.005), (11, 1.25, 0), (8, 1.15, 0.01), (0, 1.0, 0.01)):
        if level >= first:
            return base + per * (level - first)


def factory2():
    building = [part("hall", -20, -30, 180, 110, BRICK), part("roof", -20, 34, 192, 20, ROOF),
                part("windows", -10, -15, 130, 24, YELLOW), part("door", -75, -65, 30, 40, ROOF),
                part("chimney", 45, 66, 26, 60, STEEL_DARK), part("smoke", 52, 112, 32, 30, SMOKE)]
    count = max(level_count("lv_factory%d" % p) for p in range(1, 6))
    moves = family("ani%02d", count, 1.2, True,
                   lambda n: pulse(1.2, scale=factory_scale(n), grow=0.02, rise=2), "factory level")
    return Armature("factory2", (200, 200), [("factory", building)], moves,
                    "mining screen, factory upgrade pop-up")


def cargo_scale(level):
    # Above 27 the upgrade screen shrinks the preview to 0.82; the depot grows there.
    return 1.22 + 0.006 * (level - 28) if level >= 28 else 1.0 + 0.006 * level


def cargo2():
    depot = [part("shed", 15, 20, 170, 90, GREEN), part("roof", 15, 73, 182, 16, GREEN_DARK),
             part("door", -30, 5, 50, 60, GREEN_DARK), part("crane", 82, 90, 18, 110, STEEL_DARK),
             part("jib", 58, 140, 66, 12, STEEL_DARK), part("crate", 30, 118, 30, 24, BROWN)]
    count = max(level_count("lv_cargo%d" % p) for p in range(1, 6))
    moves = family("ani%02d", count, 1.5, True,
                   lambda n: pulse(1.5, scale=cargo_scale(n), grow=0.015, rise=3), "cargo level")
    return Armature("cargo2", (200, 180), [("depot", depot)], moves, "mining screen, cargo upgrade pop-up")


# The drill assembly: all its armatures stand on one point; these are the heights of the parts
# above (and below) it, top to bottom: power unit, engine, frame, drill head, flying stones.
POWER_AT, ENGINE_AT, FRAME_AT, HEAD_AT, STONES_AT = 150, 60, -20, -130, -232


def drill_engine():
    frame = [part("beam", 0, 0, 200, 34, STEEL), part("leg_left", -86, -30, 20, 50, STEEL_DARK),
             part("leg_right", 86, -30, 20, 50, STEEL_DARK), part("bolt", 0, 0, 40, 14, STEEL_DARK)]
    engine = [part("block", 0, 0, 130, 72, STEEL_DARK), part("vent_top", 0, 12, 100, 10, ORANGE),
              part("vent_low", 0, -12, 100, 10, ORANGE), part("piston", 0, 46, 26, 24, STEEL)]
    count = level_count("lv_engine")
    moves = [Move("ani_base", 0.4, True, [Key(0, 0, FRAME_AT), Key(0.2, 0, FRAME_AT - 1.5), Key(0.4, 0, FRAME_AT)])]
    moves += family("ani_engine_%02d", count, 0.5, True,
                    lambda n: pulse(0.5, y=ENGINE_AT, scale=1 + 0.015 * n, grow=0.04), "engine level")
    for m in moves[1:]:
        m.look = "engine"
    return Armature("drill_engine", (200, 100), [("frame", frame), ("engine", engine)], moves,
                    "mining screen (drill panel), drill upgrade pop-up, drill info pop-up")


def drill_drill2():
    head = [part("collar", 0, 50, 92, 40, STEEL), part("cone_1", 0, 10, 72, 40, STEEL_DARK),
            part("cone_2", 0, -30, 52, 40, STEEL), part("cone_3", 0, -66, 30, 34, STEEL_DARK),
            part("tip", 0, -90, 12, 18, WHITE), part("thread", 0, 10, 72, 6, GOLD)]
    stones = [part("stone_1", -34, 6, 14, 12, BROWN), part("stone_2", -14, -8, 10, 10, ROOF),
              part("stone_3", 8, 10, 16, 12, BROWN), part("stone_4", 28, -4, 12, 10, ROOF),
              part("stone_5", 42, 12, 8, 8, BROWN)]
    count = level_count("lv_drill")

    def spin(n):
        # Better heads are bigger and chatter faster.
        d = 0.32 - 0.005 * n
        s = 1 + 0.01 * n
        return [Key(0, 0, HEAD_AT, s), Key(d / 2, 0, HEAD_AT, s, 4), Key(d, 0, HEAD_AT, s)]

    moves = family("ani_drill_%02d", count, lambda n: 0.32 - 0.005 * n, True, spin, "drill-head level")
    moves.append(Move("ani_stone2", 0.6, True,
                      [Key(0, 0, STONES_AT), Key(0.3, 0, STONES_AT + 16, 1.15, opacity=150), Key(0.6, 0, STONES_AT)],
                      look="stones"))
    return Armature("drill_drill2", (100, 200), [("head", head), ("stones", stones)], moves,
                    "mining screen (drill panel), drill upgrade pop-up, drill info pop-up")


def drill_power():
    unit = [part("housing", 0, 0, 150, 80, RED), part("cell_1", -45, 0, 28, 50, YELLOW),
            part("cell_2", 0, 0, 28, 50, YELLOW), part("cell_3", 45, 0, 28, 50, YELLOW),
            part("cap", 0, 48, 90, 16, STEEL_DARK)]
    count = level_count("lv_power")
    moves = family("ani_power_%02d", count, 0.8, True,
                   lambda n: pulse(0.8, y=POWER_AT, scale=1 + 0.012 * n, grow=0.03, dim=215), "power level")
    return Armature("drill_power", (160, 100), [("power", unit)], moves,
                    "mining screen (drill panel), drill upgrade pop-up, drill info pop-up")


def coin():
    coins = [part("coin_1", -20, 0, 26, 26, GOLD), part("coin_1_face", -20, 0, 14, 14, YELLOW),
             part("coin_2", 0, 14, 26, 26, GOLD), part("coin_2_face", 0, 14, 14, 14, YELLOW),
             part("coin_3", 20, 0, 26, 26, GOLD), part("coin_3_face", 20, 0, 14, 14, YELLOW)]
    # Played once per sale and never hidden again, so it must end out of sight.
    moves = [Move("ani00", 1.0, False, [Key(0, 0, 0, 0.6), Key(0.4, 0, 40, 1.2), Key(1.0, 0, 90, 1.0, opacity=0)])]
    return Armature("coin", (70, 50), [("coins", coins)], moves, "mining screen (mineral panel, sale)")


def box_ani():
    # Its pictures come from the sheet box_ani0.plist, which the mineral panel loads with it.
    sign = [part("box", 0, 0, 170, 66, RED, "box_ani_box.png"),
            part("lamp", -62, 0, 40, 40, YELLOW, "box_ani_lamp.png")]
    moves = [Move("ani01", 0.6, True, pulse(0.6, grow=0.05, dim=190))]
    return Armature("box_ani", (170, 70), [("sign", sign)], moves, "mining screen (mineral panel, storage full)")


def cube():
    box = [part("shell", 0, 0, 44, 44, GOLD), part("core", 0, 0, 30, 30, ORANGE),
           part("band", 0, 0, 44, 8, BROWN), part("shine", -12, 12, 10, 10, WHITE)]
    moves = [
        # Opening, in the middle of the screen: grows, then rattles.
        Move("ani_01", 1.2, False, [Key(0), Key(0.4, 0, 0, 3.0), Key(0.6, 0, 0, 3.0, -8), Key(0.8, 0, 0, 3.0, 8),
                                    Key(1.0, 0, 0, 3.0, -8), Key(1.2, 0, 0, 3.3)]),
        # Paying out: bursts and fades; the reward is paid on its end.
        Move("ani_02", 1.5, False, [Key(0, 0, 0, 3.3), Key(0.3, 0, 0, 4.2, 10), Key(1.5, 0, 0, 5.0, 20, 0)]),
        # Waiting for a touch (up to 30 s).
        Move("ani_04", 1.0, True, [Key(0), Key(0.5, 0, 6, 1.05), Key(1.0)]),
        # Surfacing out of the ground.
        Move("ani_05", 1.0, False, [Key(0, 0, -30, 0.2, opacity=0), Key(0.6, 0, 6, 1.05), Key(1.0)]),
        # Sinking away untouched.
        Move("ani_06", 1.0, False, [Key(0), Key(0.3, 0, 4, 1.05), Key(1.0, 0, -30, 0.3, opacity=0)]),
    ]
    return Armature("cube", (48, 48), [("cube", box)], moves,
                    "mining screen (drill panel cube, opening and hero's cube)")


# Where the cannon file's looks stand, relative to the middle of the screen where it is placed:
# the spaceship hovers over its touch area, the cannon and the refinery stand on the ground.
UFO_AT = (0, 226)
CANNON_AT = (-130, -250)
MUZZLE_AT = (CANNON_AT[0] + 8, CANNON_AT[1] + 48)
REFINERY_AT = (169, -271)


def cannon():
    ufo = [part("saucer", 0, 0, 110, 26, STEEL), part("dome", 0, 20, 50, 26, GLASS),
           part("rim", 0, -4, 120, 8, STEEL_DARK), part("light_left", -36, -12, 12, 8, YELLOW),
           part("light_right", 36, -12, 12, 8, YELLOW), part("beam", 0, -36, 40, 36, (160, 250, 160))]
    gun = [part("base", 0, -20, 70, 30, GREEN_DARK), part("barrel", 8, 20, 20, 56, GREEN),
           part("wheel_left", -24, -36, 20, 20, STEEL_DARK), part("wheel_right", 24, -36, 20, 20, STEEL_DARK)]
    shot = [part("halo", 0, 0, 26, 26, ORANGE), part("core", 0, 0, 14, 14, YELLOW)]
    blast = [part("flash", 0, 0, 90, 60, ORANGE), part("fire", 0, 0, 60, 40, YELLOW),
             part("debris_1", -50, 20, 20, 10, STEEL), part("debris_2", 46, -16, 16, 10, STEEL_DARK)]
    refinery = [part("tank", 0, 0, 62, 50, PURPLE), part("star", 0, 34, 22, 22, YELLOW),
                part("pipe", -42, -10, 34, 10, STEEL_DARK)]
    ux, uy = UFO_AT

    def hover(dx, grow):
        return [Key(0, ux, uy), Key(0.5, ux + dx, uy + 10, 1 + grow, 3 if dx else 0), Key(1.0, ux, uy)]

    moves = [
        Move("ani_cannon", 2.0, True, pulse(2.0, *CANNON_AT, grow=0.03), look="cannon"),
        Move("ani_starrefine", 1.5, True, pulse(1.5, *REFINERY_AT, grow=0.06, dim=200), look="refinery"),
        # Arrives from the upper left; the hover starts when it completes.
        Move("ani_ufo0", 1.5, False, [Key(0, -620, 420, 0.5, -10), Key(1.2, ux, uy + 14, 1.05), Key(1.5, ux, uy)]),
        # Hovering while it steals (5 s): coins swing it sideways, minerals make it pump.
        Move("ani_ufo_2_coin", 1.0, True, hover(8, 0)),
        Move("ani_ufo_2_mineral", 1.0, True, hover(0, 0.06)),
        # The ground cannon's shot: up from the muzzle to the spaceship, then a burst.
        Move("ani_ufo_3", 1.2, False, [Key(0, *MUZZLE_AT), Key(0.5, ux, uy), Key(0.7, ux, uy, 3.5),
                                       Key(1.2, ux, uy, 4.5, opacity=0)], look="shot"),
        # Leaving with the loot.
        Move("ani_ufo_4", 1.5, False, [Key(0, ux, uy), Key(0.3, ux + 40, uy + 24, 1.0, 8),
                                       Key(1.5, 700, 480, 0.5, 15, 150)]),
        # Shot down by the player's touch.
        Move("ani_ufo_5", 1.0, False, [Key(0, ux, uy, 0.5), Key(0.3, ux, uy, 1.4), Key(1.0, ux, uy, 2.0, opacity=0)],
             look="blast"),
    ]
    return Armature("cannon", (120, 80),
                    [("ufo", ufo), ("cannon", gun), ("shot", shot), ("blast", blast), ("refinery", refinery)],
                    moves, "mining screen (spaceship event, ground cannon, star refinery)")


def hero():
    body = [part("cape", -22, -4, 56, 40, RED), part("body", 0, 0, 36, 46, (60, 90, 200)),
            part("arm", 30, 12, 40, 12, (60, 90, 200)), part("head", 0, 36, 28, 26, (250, 215, 180)),
            part("belt", 0, -8, 36, 6, GOLD)]
    moves = [
        # Flying across the sky; the event layer moves him, this is his bob.
        Move("ani1", 0.6, True, [Key(0), Key(0.3, 0, 10, 1.0, -3), Key(0.6)]),
        # Touched: spins away, leaving the cube on its end.
        Move("ani2", 1.0, False, [Key(0), Key(0.3, 0, 10, 1.3, 120), Key(1.0, 0, 20, 0.2, 360, 0)]),
    ]
    return Armature("hero", (100, 100), [("hero", body)], moves, "mining screen (hero event)")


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
    moves = [Move("ani_center", 3.0, True, pulse(3.0, grow=0, rise=3, dim=215))]
    return Armature("ui2", (960, 640), [("hub", hub)], moves, "research centre")


ARMATURES = [title2, op2, mainmap, drill_build2, worker2, factory2, cargo2, drill_engine, drill_drill2,
             drill_power, coin, box_ani, cube, cannon, hero, ui2]


# --- sanity of the table ------------------------------------------------------------------

def look_origins(arm):
    assert len(arm.looks) <= len(LOOK_DIRECTIONS), arm.name
    return {name: (dx * LOOK_SPACING, dy * LOOK_SPACING) for (name, _), (dx, dy) in zip(arm.looks, LOOK_DIRECTIONS)}


def key_offset(key, origin):
    # The body is scaled (and turned) about the armature's position, then moved by the offset.
    return (key.place[0] - key.scale * origin[0], key.place[1] - key.scale * origin[1])


def check_armature(arm):
    names = [m.name for m in arm.moves]
    assert len(set(names)) == len(names), "%s: a movement name appears twice" % arm.name
    origins = look_origins(arm)
    for m in arm.moves:
        where = "%s.%s" % (arm.name, m.name)
        look = m.look or arm.looks[0][0]
        assert look in origins, "%s: no look %s" % (where, look)
        assert m.duration > 0, where
        times = [k.time for k in m.keys]
        assert times == sorted(times) and times[0] == 0 and abs(times[-1] - m.duration) < 1e-9, \
            "%s: keys must run from 0 to the duration" % where
        if m.loop:
            first, last = m.keys[0], m.keys[-1]
            assert (first.place, first.scale, first.rotation, first.opacity) == \
                   (last.place, last.scale, last.rotation, last.opacity), "%s: a loop must end where it starts" % where
        origin = origins[look]
        for k in m.keys:
            # Turning a far look would swing it across the screen between keys.
            assert origin == (0, 0) or k.rotation == 0, "%s: only the first look may turn" % where
        # Another look is drawn at place + scale x (its origin - this one's), turned at most. Between
        # two keys place and scale change linearly, so it stays at least (smallest scale x that
        # distance - farthest place) away from the armature's position.
        for a, b in zip(m.keys, m.keys[1:]):
            reach = max(math.hypot(*a.place), math.hypot(*b.place))
            smallest = min(a.scale, b.scale)
            for other, o in origins.items():
                if other != look:
                    apart = math.hypot(o[0] - origin[0], o[1] - origin[1])
                    assert smallest * apart - reach > OFFSCREEN, \
                        "%s: the look %s could come on screen" % (where, other)


# --- writing ------------------------------------------------------------------------------

def num(v):
    v = round(float(v), 4)
    return str(int(v)) if v == int(v) else repr(v)


def pair(a, b):
    return "[%s, %s]" % (num(a), num(b))


def armature_json(arm):
    origins = look_origins(arm)
    lines = ['{', '  "name": "%s",' % arm.name, '  "size": %s,' % pair(*arm.size), '  "parts": [']
    parts = []
    for look, plist in arm.looks:
        ox, oy = origins[look]
        for name, x, y, w, h, rgb, picture in plist:
            pic = ', "picture": "%s"' % picture if picture else ''
            parts.append('    {"name": "%s"%s, "offset": %s, "size": %s, "color": [%d, %d, %d]}'
                         % (name, pic, pair(x + ox, y + oy), pair(w, h), rgb[0], rgb[1], rgb[2]))
    lines.append(",\n".join(parts))
    lines += ['  ],', '  "movements": [']
    moves = []
    for m in arm.moves:
        origin = origins[m.look or arm.looks[0][0]]
        keys = ['{"time": %s, "offset": %s, "rotation": %s, "scale": %s, "opacity": %d}'
                % (num(k.time), pair(*key_offset(k, origin)), num(k.rotation), num(k.scale), k.opacity)
                for k in m.keys]
        moves.append('    {"name": "%s", "duration": %s, "loop": %s, "keys": [\n      %s]}'
                     % (m.name, num(m.duration), "true" if m.loop else "false", ",\n      ".join(keys)))
    lines.append(",\n".join(moves))
    lines += ['  ]', '}', '']
    return "\n".join(lines)


def png(w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def strip(frames):
    """Frames side by side in one picture: [(name, w, h, pixel)] -> (png bytes, {name: rect})."""
    width = sum(f[1] for f in frames)
    height = max(f[2] for f in frames)
    spans, x = [], 0
    for name, w, h, pixel in frames:
        spans.append((x, w, h, pixel))
        x += w

    def pixel(px, py):
        for x0, w, h, fn in spans:
            if x0 <= px < x0 + w:
                return fn(px - x0, py) if py < h else (0, 0, 0, 0)
        return (0, 0, 0, 0)

    rects, x = {}, 0
    for name, w, h, _ in frames:
        rects[name] = [x, 0, w, h]
        x += w
    return png(width, height, pixel), rects


def sheet_json(texture, rects):
    body = ",\n".join('    "%s": [%d, %d, %d, %d]' % (name, *r) for name, r in rects.items())
    return '{\n  "texture": "%s",\n  "frames": {\n%s\n  }\n}\n' % (texture, body)


def glow_frame(k):
    # A ring with a bright quarter that steps round, so the four frames read as a spin.
    def px(x, y):
        dx, dy = x - 47.5, y - 47.5
        d = math.hypot(dx, dy)
        if not 28 <= d <= 46:
            return (0, 0, 0, 0)
        quarter = int(((math.degrees(math.atan2(dy, dx)) + 360) % 360) // 90)
        edge = 1 - abs(d - 37) / 9
        a = int(255 * edge) if quarter == k else int(130 * edge)
        return (255, 240 if quarter == k else 200, 90, a)
    return px


def rain_drops():
    # A fixed scatter of drops (a small linear congruential sequence keeps it the same every run).
    seed, drops = 12345, []
    for _ in range(46):
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        x = seed % 300
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        drops.append((x, seed % 300))
    return drops


def rain_frame(k, drops=rain_drops()):
    # Each frame moves every drop a quarter of the way down, so the loop joins without a jump.
    shifted = [(x, (y - 75 * k) % 300) for x, y in drops]

    def px(x, y):
        for dx, dy in shifted:
            t = (dy - y) % 300
            if t < 22 and abs((x - dx) % 300 - t * 0.3) < 1.5:
                return (170, 200, 255, 190)
        return (90, 110, 150, 28)
    return px


def full_box(x, y):
    w, h, r = 170, 66, 14
    cx, cy = min(max(x, r), w - 1 - r), min(max(y, r), h - 1 - r)
    d = math.hypot(x - cx, y - cy)
    if d > r:
        return (0, 0, 0, 0)
    if d > r - 4 or x < 4 or y < 4 or x > w - 5 or y > h - 5:
        return (120, 20, 20, 255)
    if 60 <= x <= 150 and 27 <= y <= 39:
        return (255, 240, 240, 255)
    return (215, 55, 45, 255)


def full_lamp(x, y):
    d = math.hypot(x - 19.5, y - 19.5)
    if d > 19:
        return (0, 0, 0, 0)
    if 17 <= x <= 22 and (8 <= y <= 24 or 28 <= y <= 32):
        return (60, 30, 0, 255)
    return (250, 220, 60, 255)


FRAME_ANIMATIONS = [
    # base name, frames, frame size, what draws one frame, who plays it (for the README)
    ("labb_active", 4, 96, 96, glow_frame, "amplifier glow in the mining screen: 0.083 s a frame, looping"),
    ("event/rain", 4, 300, 300, rain_frame, "weather event, six copies over the mining screen: 0.2 s a frame, looping"),
]


def sheets():
    files = {}
    for base, count, w, h, draw, _ in FRAME_ANIMATIONS:
        picture, rects = strip([("%s%02d.png" % (base, k), w, h, draw(k)) for k in range(count)])
        files[base + ".png"] = picture
        files[base + ".plist"] = sheet_json(base + ".png", rects).encode()
    picture, rects = strip([("box_ani_box.png", 170, 66, full_box), ("box_ani_lamp.png", 40, 40, full_lamp)])
    files["box_ani0.png"] = picture
    files["box_ani0.plist"] = sheet_json("box_ani0.png", rects).encode()
    return files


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
        "Written by `tools/anim/generate.py`; edit the table there and run",
        "`python3 tools/anim/generate.py`, never these files. `--check` tells whether this folder",
        "still matches. The pictures are placeholders: coloured boxes, sized as the art will be.",
        "",
        "Every file here is looked up by its bare name (\"hero.ExportJson\", \"box_ani0.plist\",",
        "\"event/rain.plist\"), so the game adds `assets/anim/` as a search path after `assets/`.",
        "",
        "\"once\" movements report Complete at their end and hold the last pose; \"loop\" movements",
        "report LoopComplete at the end of every round. A file that shows different things in",
        "different movements keeps each thing's boxes far from the others' and brings only that one",
        "into view.",
        "",
        "## Armatures",
        "",
    ]
    for arm in arms:
        lines.append("- `%s` (%s): %s." % (arm.file, arm.screens, describe_moves(arm)))
    lines += ["", "## Frame sheets", ""]
    for base, count, w, h, _, who in FRAME_ANIMATIONS:
        lines.append("- `%s.plist` + `%s.png`: frames `%s00.png`–`%s%02d.png`, %d × %d each; %s."
                     % (base, base, base, base, count - 1, w, h, who))
    lines.append("- `box_ani0.plist` + `box_ani0.png`: the pictures of `box_ani` (`box_ani_box.png`, "
                 "`box_ani_lamp.png`), loaded by the mineral panel together with `box_ani.ExportJson`.")
    lines.append("")
    return "\n".join(lines)


def build():
    arms = [make() for make in ARMATURES]
    files = {}
    for arm in arms:
        check_armature(arm)
        files[arm.file] = armature_json(arm).encode()
    files.update(sheets())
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


def png_pixels(data):
    """The decoded image data of a PNG we wrote: the compressed bytes depend on the zlib build."""
    chunks, at = [], 8
    while at + 8 <= len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        kind = data[at + 4:at + 8]
        if kind in (b"IHDR", b"IDAT"):
            chunks.append((kind, data[at + 8:at + 8 + length]))
        at += 12 + length
    header = b"".join(body for kind, body in chunks if kind == b"IHDR")
    try:
        return header + zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    except zlib.error:
        return data


def same_file(name, a, b):
    if name.endswith(".png"):
        return png_pixels(a) == png_pixels(b)
    return a == b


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
    write(files, args.out)
    print("wrote %d files into %s" % (len(files), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
