"""The armatures of the screens around the mines: the title's logo, the prologue's flight and the
planet map's life (glints, the station's beacon, the ship that leaves for a planet, the explorer).

The map's planets and station are painted in its backdrop (tools/art/screens/map.txt); this file
only moves things over them, so the positions below are the backdrop's, as design units from the
middle of the screen with y up.
"""
import math

from rig import Armature, Move, Part, ease_in, ease_in_out, ease_out, hidden, key, sampled, staggered
from style import *  # noqa: F401,F403 - the palette and the pieces


def only(arm_parts, d, shown):
    """Hides, for a movement of `d` seconds, every top joint not in `shown`."""
    return {p.name: hidden(d) for p in arm_parts if p.parent is None and p.name not in shown}


# --- the title --------------------------------------------------------------------------------

# The game's name in strokes: each letter a list of polylines in a 10 x 14 cell, y down.
LETTERS = {
    "B": [[(1, 0), (1, 14)], [(1, 0), (6, 0), (8, 2), (8, 5), (6, 7), (1, 7)], [(6, 7), (9, 9), (9, 12), (7, 14), (1, 14)]],
    "E": [[(8, 0), (1, 0), (1, 14), (8, 14)], [(1, 7), (6, 7)]],
    "D": [[(1, 0), (1, 14), (5, 14), (9, 10), (9, 4), (5, 0), (1, 0)]],
    "R": [[(1, 14), (1, 0), (6, 0), (8, 2), (8, 5), (6, 7), (1, 7)], [(5, 7), (9, 14)]],
    "O": [[(5, 0), (9, 4), (9, 10), (5, 14), (4, 14), (0, 10), (0, 4), (4, 0), (5, 0)]],
    "C": [[(9, 2), (7, 0), (4, 0), (0, 4), (0, 10), (4, 14), (7, 14), (9, 12)]],
    "K": [[(1, 0), (1, 14)], [(9, 0), (2, 7), (9, 14)]],
    "L": [[(1, 0), (1, 14), (8, 14)]],
    "Y": [[(0, 0), (5, 7), (10, 0)], [(5, 7), (5, 14)]],
}


def word(pen, text, x, y, size, colour, ink=4.0, width=3.2):
    """Block letters of stroke `width` (design units), `size` units high, from (x, y) top left."""
    k = size / 14.0
    strokes = []
    for i, ch in enumerate(text):
        for line in LETTERS[ch]:
            strokes.append([(x + (i * 12 + px) * k, y + py * k) for px, py in line])
    for pts in strokes:
        pen.line(pts, width * k + ink, INK)
    for pts in strokes:
        pen.line(pts, width * k, colour)
    for pts in strokes:
        pen.line([(px - 0.3 * k, py - 0.5 * k) for px, py in pts], width * k * 0.3, (255, 255, 255, 170))


def night_sky(p, horizon, seed):
    """The house sky, deep navy to indigo (warming towards `horizon`), with faint stars."""
    p.fill(RoundRect(0, 0, 960, 640), Vertical([(0, hex_colour("070b1e")), (horizon * 0.75, hex_colour("1b1f4a")),
                                                (horizon, (90, 40, 56))]))
    rnd = seed
    for i in range(90):
        rnd = (rnd * 1103515245 + 12345) % 2147483648
        x, y = rnd % 960, (rnd // 960) % int(horizon * 0.85)
        p.fill(Ellipse(x, y, 0.8 + (i % 3) * 0.5), (255, 255, 255, 90 + (i * 37) % 150))


def title_pictures():
    pics = {}

    def plate(p):
        # The name plate: a steel bar with hazard ends, the name in gold across it.
        body = RoundRect(4, 10, 532, 96, 18)
        p.lit(body, STEEL_LIGHT, shine=0.45, edge=2.4)
        p.fill(RoundRect(14, 20, 512, 76, 12), Vertical([(20, (29, 38, 56)), (96, (16, 22, 36))]))
        hazard_band(p, 18, 88, 504, 8)
        word(p, "BEDROCKLY", 38, 28, 54, Vertical([(28, (255, 244, 168)), (60, HAZARD_YELLOW), (82, HAZARD)]))
        for bx in (24, 516):
            bolt(p, bx, 28)
            bolt(p, bx, 80)

    def planet(p):
        p.glow(125, 125, 124, (255, 138, 74), 0.5)
        disc = Ellipse(125, 125, 104)
        p.lit(disc, (176, 78, 42), shine=0.35, shade=0.4, edge=6)
        for cx, cy, r in ((90, 90, 14), (150, 70, 9), (160, 150, 18), (80, 160, 10), (120, 120, 7)):
            p.fill(Ellipse(cx, cy, r), (100, 40, 26, 200), clip=disc)
            p.fill(Ellipse(cx - 2, cy - 2, r * 0.7), (220, 130, 90, 120), clip=disc)
        p.fill(Ellipse(125, 125, 104), (40, 14, 10, 110), cut=Ellipse(105, 105, 104))

    def drill(p):
        # A drill bit plunging into the planet: the picture's pivot is its tip.
        bit = Poly([(6, 0), (44, 0), (44, 86), (25, 120), (6, 86)])
        p.lit(bit, STEEL_SHINE, shine=0.4, edge=2)
        for y in (18, 40, 62, 84):
            p.line([(6, y), (44, y + 12)], 3, INK)
        p.lit(RoundRect(0, -2, 50, 16, 4), HAZARD, outline=2, shine=0.4, edge=1)

    def shine(p):
        p.fill(Poly([(18, 0), (40, 0), (22, 90), (0, 90)]), (255, 255, 255, 110))

    def star_glint(p):
        sparkle(p, 12, 12, 11)

    def backdrop(p):
        # The house sky over a rust horizon where two drill towers stand against the glow.
        night_sky(p, 560, 7)
        p.glow(480, 700, 420, (255, 138, 74), 0.35)
        ground = Ellipse(480, 1180, 900, 640)
        p.fill(ground.grown(2), INK)
        p.fill(ground, Vertical([(540, (208, 112, 62)), (640, (100, 40, 26))]))
        p.fill(Ellipse(480, 1186, 896, 640), (255, 180, 122, 120), cut=Ellipse(480, 1190, 896, 640))
        for tx, h in ((150, 120), (820, 96)):
            top = 560 - h
            p.lit(Poly([(tx - 22, 566), (tx - 6, top), (tx + 6, top), (tx + 22, 566)]), STEEL, outline=2, shine=0.3, edge=1)
            for y in range(int(top) + 14, 560, 18):
                p.line([(tx - 14, y), (tx + 14, y + 10)], 2, INK)
            p.fill(Ellipse(tx, top - 4, 4), (255, 138, 112))
            p.glow(tx, top - 4, 10, (255, 138, 112), 0.8)

    pics["plate"] = Picture("title/plate.png", 540, 110, plate, res=1)
    pics["planet"] = Picture("title/planet.png", 250, 250, planet, res=1)
    pics["drill"] = Picture("title/drill.png", 50, 122, drill, res=1, pivot=(25, 120))
    pics["shine"] = Picture("title/shine.png", 40, 90, shine, res=1)
    pics["glint"] = Picture("title/glint.png", 24, 24, star_glint, res=2)
    pics["backdrop"] = Picture("title/backdrop.png", 960, 640, backdrop, res=1)
    return pics


def title2():
    pic = title_pictures()
    parts = [
        Part("backdrop", pic["backdrop"], (0, 0), z=-10),
        Part("logo", None, (0, 0)),
        Part("planet", pic["planet"], (0, -90), parent="logo"),
        Part("drill", pic["drill"], (0, -60), parent="logo", z=1),
        Part("plate", pic["plate"], (0, 150), parent="logo", z=2),
        Part("shine", pic["shine"], (-230, 150), parent="logo", z=3),
        Part("glint0", pic["glint"], (-250, 190), parent="logo", z=4),
        Part("glint1", pic["glint"], (240, 110), parent="logo", z=4),
        Part("glint2", pic["glint"], (-80, -10), parent="logo", z=4),
    ]
    d0 = 2.0
    # The planet swings in, the drill drives down into it, then the plate slams on with a flash.
    intro = {
        "planet": [key(0, 0, -200, scale=0.2, opacity=0), key(0.7, 0, 10, scale=1.05), key(0.9, 0, 0, scale=1.0),
                   key(d0)],
        "drill": [key(0, 0, 260, opacity=0), key(0.6, 0, 260, opacity=0), key(1.0, 0, -6), key(1.1, 0, 4),
                  key(1.2, 0, 0), key(d0)],
        "plate": [key(0, 0, 80, scale=2.0, opacity=0), key(1.1, 0, 80, scale=2.0, opacity=0),
                  key(1.4, 0, -6, scale=0.96), key(1.6, 0, 0, scale=1.0), key(d0)],
        "shine": [key(0, opacity=0), key(1.55, opacity=0), key(1.6, opacity=230), key(d0, 470, opacity=0)],
    }
    for i in range(3):
        intro["glint%d" % i] = [key(0, opacity=0, scale=0.2), key(1.5 + 0.15 * i, opacity=0, scale=0.2),
                                key(1.7 + 0.1 * i, scale=1.3, rotation=45), key(d0, scale=0.2, rotation=90, opacity=0)]
    d2 = 2.0
    # Idle: the logo breathes, the planet turns a little, a shine runs over the plate, stars glint.
    idle = {
        "logo": sampled(d2, lambda u: {"y": 6 * math.sin(2 * math.pi * u)}, 8),
        "planet": sampled(d2, lambda u: {"rotation": 4 * math.sin(2 * math.pi * u)}, 8),
        "drill": sampled(d2, lambda u: {"y": -3 * abs(math.sin(4 * math.pi * u))}, 8),
        "shine": [key(0, opacity=0), key(0.8, opacity=0), key(0.85, opacity=200), key(1.5, 470, opacity=0), key(d2, opacity=0)],
    }
    for i in range(3):
        idle["glint%d" % i] = staggered(d2, lambda u: {"scale": 0.2 + 1.1 * math.sin(math.pi * u), "rotation": 90 * u,
                                                       "opacity": int(255 * math.sin(math.pi * u))}, 8, i / 3)
    moves = [Move("ani_00", d0, False, parts=intro), Move("ani_02", d2, True, parts=idle)]
    return Armature("title2", (600, 560), parts, moves, "title screen", sheet=("title2_parts.plist", list(pic.values())))


# --- the prologue -------------------------------------------------------------------------------

def op_pictures():
    pics = {}

    def ship(p):
        # The drill-ship in flight, nose to the right.
        hull = Poly([(8, 40), (36, 18), (132, 16), (176, 40), (132, 64), (36, 62)])
        p.lit(hull, STEEL_SHINE, shine=0.45, edge=2)
        hazard_band(p, 40, 46, 90, 8)
        glass(p, Ellipse(120, 32, 20, 11))
        p.lit(Poly([(40, 18), (70, 0), (88, 0), (80, 18)]), STEEL, outline=2, shine=0.4, edge=1)
        p.lit(Poly([(44, 62), (74, 78), (92, 78), (84, 62)]), STEEL, outline=2, shine=0.4, edge=1)
        p.lit(RoundRect(60, 22, 40, 10, 3), HAZARD, outline=1.5, shine=0.4, edge=0.8)

    def jet(phase):
        def draw(p):
            flame(p, 10, 0, 18, 46, flicker=phase)
        return draw

    def star_streak(p):
        p.fill(RoundRect(0, 2, 60, 3, 1.5), Vertical([(2, (255, 255, 255, 40)), (5, (255, 255, 255, 200))]))

    def planet(p):
        disc = Ellipse(90, 90, 84)
        p.glow(90, 90, 90, (120, 220, 250), 0.4)
        p.lit(disc, (70, 150, 200), shine=0.35, shade=0.4, edge=5)
        p.fill(Ellipse(70, 110, 40, 20), (230, 250, 255, 140), clip=disc)
        p.fill(Ellipse(120, 60, 30, 12), (230, 250, 255, 120), clip=disc)

    pics["ship"] = Picture("op/ship.png", 180, 80, ship, res=1, pivot=(90, 40))
    pics["jet_a"] = Picture("op/jet_a.png", 20, 48, jet(0.0), res=1, pivot=(10, 0))
    pics["jet_b"] = Picture("op/jet_b.png", 20, 48, jet(1.0), res=1, pivot=(10, 0))
    pics["streak"] = Picture("op/streak.png", 60, 7, star_streak, res=1)
    pics["planet"] = Picture("op/planet.png", 180, 180, planet, res=1)
    pics["sky"] = Picture("op/sky.png", 960, 640, lambda p: night_sky(p, 900, 13), res=1)
    return pics


def op2():
    pic = op_pictures()
    parts = [Part("sky", pic["sky"], (0, 0), z=-10), Part("planet", pic["planet"], (330, 160), z=-2),
             Part("craft", None, (0, 0)),
             Part("jet", pic["jet_a"], (-88, 0), parent="craft", z=-1, rotation=90),
             Part("ship", pic["ship"], (0, 0), parent="craft")]
    streaks = [(-200, 220), (120, 260), (300, -40), (-320, 40), (40, -230), (-60, 120)]
    parts += [Part("streak%d" % i, pic["streak"], at, z=-1) for i, at in enumerate(streaks)]
    jets = (pic["jet_a"].name, pic["jet_b"].name)
    d1 = 16.0
    # Under the captions the ship crosses the screen towards the far blue planet, bobbing as it goes,
    # while stars stream past behind it.
    story = {
        "craft": sampled(d1, lambda u: {"x": -560 + 860 * ease_in_out(u), "y": -120 + 40 * math.sin(2 * math.pi * u * 2),
                                         "rotation": 4 * math.cos(2 * math.pi * u * 2)}, 32),
        "jet": [key(d1 * i / 64, scale=(1, 0.85 + 0.3 * (i % 2)), picture=jets[i % 2]) for i in range(64)] + [key(d1)],
        "planet": [key(0, 120, 0, scale=0.6), key(d1, 0, 0, scale=1.0)],
    }
    for i in range(len(streaks)):
        story["streak%d" % i] = staggered(d1, lambda u: {"x": 400 - 800 * u,
                                                         "opacity": 0 if u in (0.0, 1.0) else 200}, 16, i / len(streaks))
    d2 = 2.5
    # The closing: the ship turns towards the planet and dives into the distance.
    away = {
        "craft": [key(0, 300, -120), key(0.8, 380, -40, rotation=12, scale=0.9),
                  key(2.5, 330, 160, rotation=30, scale=0.1, opacity=0)],
        "jet": [key(d2 * i / 10, scale=(1, 1.2 + 0.3 * (i % 2)), picture=jets[i % 2]) for i in range(10)] + [key(d2)],
        "planet": [key(0), key(d2, scale=1.15)],
    }
    for i in range(len(streaks)):
        away["streak%d" % i] = hidden(d2)
    moves = [Move("ani01", d1, False, parts=story), Move("ani02", d2, False, parts=away)]
    return Armature("op2", (960, 640), parts, moves, "prologue", sheet=("op2_parts.plist", list(pic.values())))


# --- the planet map ------------------------------------------------------------------------------

# Centres and radii of the planets as the backdrop paints them, from the middle of the screen.
MAP_PLANETS = [(-17, 162, 52), (-344, -170, 100), (-272, 85, 64), (236, 180, 66), (299, -220, 144)]
STATION = (-6, -30)
BEACON = (-6, 52)
ORBIT = (-6, -28, 330, 190)


def map_pictures():
    pics = {}

    def ship(p):
        hull = Poly([(2, 12), (10, 4), (32, 4), (42, 12), (32, 20), (10, 20)])
        p.lit(hull, STEEL_SHINE, outline=1.5, shine=0.4, edge=1)
        glass(p, Ellipse(30, 10, 5, 3.5), outline=1)
        p.fill(RoundRect(12, 13, 16, 3, 1), HAZARD_YELLOW)

    def trail(p):
        p.fill(RoundRect(0, 3, 40, 6, 3), Vertical([(3, (255, 210, 60, 60)), (9, (255, 140, 40, 200))]))
        p.fill(Ellipse(36, 6, 5, 3), (255, 250, 220))

    def beacon(p):
        p.glow(12, 12, 12, (255, 138, 112), 1.0)
        p.fill(Ellipse(12, 12, 4), (255, 240, 230))

    def flash(p):
        p.glow(60, 60, 60, (255, 240, 200), 1.0)
        p.fill(star(60, 60, 56, 8, 8, turn=0), (255, 250, 220, 210))

    def body(p):
        # The explorer: pack behind, orange suit, white helmet with its visor to the right.
        p.lit(RoundRect(2, 18, 10, 22, 3), STEEL_LIGHT, outline=1.5, shine=0.3, edge=0.8)
        p.lit(RoundRect(8, 18, 24, 26, 7), HAZARD, outline=2, shine=0.45, edge=1.2)
        p.fill(RoundRect(10, 30, 20, 4, 1), HAZARD_YELLOW)
        p.lit(Ellipse(20, 12, 11), WHITE, outline=2, shine=0.3, edge=1)
        visor = Ellipse(24, 13, 6, 5)
        p.fill(visor.grown(1), INK)
        p.fill(visor, Vertical([(8, (150, 230, 255)), (18, (40, 110, 180))]))
        p.fill(Ellipse(22.5, 11, 2, 1.3), (255, 255, 255, 220))

    def leg(p):
        p.lit(RoundRect(1, 0, 8, 14, 3), STEEL_DARK, outline=1, shine=0.3, edge=0.6)

    def glint(p):
        sparkle(p, 10, 10, 9)

    pics["ship"] = Picture("map/ship.png", 44, 24, ship, res=2)
    pics["trail"] = Picture("map/trail.png", 42, 12, trail, res=2, pivot=(40, 6))
    pics["beacon"] = Picture("map/beacon.png", 24, 24, beacon, res=2)
    pics["flash"] = Picture("map/flash.png", 120, 120, flash, res=1)
    pics["body"] = Picture("map/body.png", 36, 46, body, res=2, pivot=(18, 44))
    pics["leg"] = Picture("map/leg.png", 10, 15, leg, res=3, pivot=(5, 1))
    pics["glint"] = Picture("map/glint.png", 20, 20, glint, res=2)
    return pics


def mainmap():
    pic = map_pictures()
    parts = [Part("sky", None, (0, 0)), Part("walker", None, (0, 0))]
    for i, (cx, cy, r) in enumerate(MAP_PLANETS):
        parts.append(Part("glint%d" % i, pic["glint"], (cx - r * 0.5, cy + r * 0.55), parent="sky", z=2))
    parts += [Part("beacon", pic["beacon"], BEACON, parent="sky", z=2),
              Part("orbiter", None, (0, 0), parent="sky", z=3),
              Part("orbiter_trail", pic["trail"], (-18, 0), parent="orbiter", z=0),
              Part("orbiter_ship", pic["ship"], (0, 0), parent="orbiter", z=1),
              Part("launch", None, STATION, parent="sky", z=4),
              Part("launch_trail", pic["trail"], (-18, 0), parent="launch", z=0),
              Part("launch_ship", pic["ship"], (0, 0), parent="launch", z=1),
              Part("flash", pic["flash"], (0, 0), parent="sky", z=5),
              Part("leg_back", pic["leg"], (-5, 8), parent="walker", z=0),
              Part("body", pic["body"], (0, 6), parent="walker", z=1),
              Part("leg_front", pic["leg"], (5, 8), parent="walker", z=2)]
    d0 = 4.0
    ox, oy, rx, ry = ORBIT

    def orbit(u):
        a = 2 * math.pi * u
        # Heading along the path: the tangent of the ellipse, turned to the engine's clockwise degrees.
        heading = math.degrees(math.atan2(ry * math.cos(a), -rx * math.sin(a)))
        return {"x": ox + rx * math.cos(a), "y": oy + ry * math.sin(a), "rotation": -heading}

    calm = only(parts, d0, {"sky"})
    calm.update({"launch": hidden(d0), "flash": hidden(d0), "orbiter": sampled(d0, orbit, 32),
                 "beacon": [key(0, opacity=90, scale=0.8), key(0.4, scale=1.3), key(0.8, opacity=90, scale=0.8),
                            key(d0, opacity=90, scale=0.8)]})
    for i in range(len(MAP_PLANETS)):
        calm["glint%d" % i] = staggered(d0, lambda u: {"scale": 0.2 + 1.0 * math.sin(math.pi * u), "rotation": 90 * u,
                                                       "opacity": int(255 * math.sin(math.pi * u))}, 8, (i * 2 % 5) / 5)
    moves = [Move("ani0", d0, True, parts=calm)]
    d1 = 1.2
    for i, (cx, cy, r) in enumerate(MAP_PLANETS):
        # The ship lifts off the station, arcs over to the chosen planet and vanishes into it in a flash.
        sx, sy = STATION
        tx, ty = cx - sx, cy - sy
        heading = -math.degrees(math.atan2(ty, tx))

        def flight(u, tx=tx, ty=ty, heading=heading):
            e = ease_in(u)
            return {"x": tx * e, "y": ty * e + 60 * math.sin(math.pi * u), "rotation": heading * min(1.0, u * 3),
                    "scale": 1.2 + 0.8 * math.sin(math.pi * u) - 0.9 * e,
                    "opacity": 255 if u < 0.85 else int(255 * (1 - u) / 0.15)}

        go = only(parts, d1, {"sky"})
        go.update({"orbiter": hidden(d1), "beacon": hidden(d1),
                   "launch": sampled(d1, flight, 12),
                   "flash": [key(0, cx, cy, scale=0.2, opacity=0), key(0.9, cx, cy, scale=0.2, opacity=0),
                             key(1.0, cx, cy, scale=r / 40.0, opacity=255), key(d1, cx, cy, scale=r / 30.0, opacity=0)]})
        for j in range(len(MAP_PLANETS)):
            go["glint%d" % j] = hidden(d1)
        moves.append(Move("ani%d" % (i + 1), d1, False, parts=go))
    d6 = 0.6
    # The explorer's step; the map walks him to and fro itself.
    step = only(parts, d6, {"walker"})
    step.update({"body": sampled(d6, lambda u: {"y": 2.5 * abs(math.sin(2 * math.pi * u)), "rotation": 3 * math.sin(2 * math.pi * u)}, 8),
                 "leg_front": sampled(d6, lambda u: {"rotation": 28 * math.sin(2 * math.pi * u)}, 8),
                 "leg_back": sampled(d6, lambda u: {"rotation": -28 * math.sin(2 * math.pi * u)}, 8)})
    moves.append(Move("ani6", d6, True, parts=step))
    return Armature("mainmap", (960, 640), parts, moves, "planet map", sheet=("mainmap_parts.plist", list(pic.values())))


def armatures():
    return [title2(), op2(), mainmap()]
