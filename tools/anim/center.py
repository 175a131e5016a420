"""The research centre's hub: its five buildings, each standing over the touch area that opens its
screen, and the small life that keeps the deck running (bubbling flasks, a sonar ping on the drill
monitor, a light running the mission chain, turning archive reels, a spinning coin).

The deck itself (window, walls, floor) is the backdrop, tools/art/screens/center.txt, drawn at
half size; the buildings are drawn here at full size so their detail stays sharp. The armature
stands in the middle of the screen, so positions are design units from there with y up.
"""
import math

from rig import Armature, Move, Part, key, sampled, staggered
from style import *  # noqa: F401,F403 - the palette and the pieces

D = 4.0  # one round of the hub's loop

SCREEN = (18, 34, 58)
LIQUID_GREEN = (90, 240, 140)
LIQUID_VIOLET = (190, 110, 255)
LIQUID_CYAN = (80, 220, 240)


def area_centre(corner, size):
    """A touch area (lower-left corner and size) as the offset of its middle from the screen's."""
    return (corner[0] + size[0] / 2 - 480, corner[1] + size[1] / 2 - 320)


# The touch areas the hub's layer lays over the picture, in its order.
LAB = area_centre((0, 34), (300, 400))
INFO = area_centre((351, 271), (250, 200))
MISSION = area_centre((293, 0), (370, 220))
HISTORY = area_centre((787, 403), (100, 120))
EXCHANGE = area_centre((780, 0), (180, 350))

# The pillar lamp and the window, where the backdrop paints them (its pixels are two units).
PILLAR_LAMP = (384 * 2 - 480, 320 - 44 * 2)
WINDOW_GLINTS = [(-330, 230), (-150, 190), (130, 250), (-60, 120)]


def local(picture, x, y):
    """A point of a building's picture (units from its top left, y down) as an offset from the
    building's middle, where its joint stands."""
    return (x - picture.w / 2, picture.h / 2 - y)


def screen_panel(p, shape, tint=SCREEN):
    """A dark glass screen set into a frame, lit faintly from within."""
    x0, y0, x1, y1 = shape.bounds()
    p.ink(shape, 2)
    p.fill(shape, Vertical([(y0, lighter(tint, 0.12)), (y1, darker(tint, 0.35))]))
    p.fill(shape, (255, 255, 255, 18), cut=shape.moved(0, (y1 - y0) * 0.45))


def led(p, x, y, rgb, r=2.6):
    p.fill(Ellipse(x, y, r).grown(1), INK)
    p.fill(Ellipse(x, y, r), rgb)
    p.fill(Ellipse(x - r * 0.3, y - r * 0.35, r * 0.35), (255, 255, 255, 200))


def flask_liquid(p, body, level_y, rgb):
    """Glass with a glowing liquid up to level_y. Its outline is a ring, not the usual ink laid
    under the shape: under clear glass that would darken all of it."""
    x0, y0, x1, y1 = body.bounds()
    p.fill(body.grown(2), INK, cut=body)
    p.fill(body, (190, 225, 245, 90))
    p.fill(body, Vertical([(level_y, lighter(rgb, 0.35)), (y1, darker(rgb, 0.35))]),
           clip=RoundRect(x0 - 2, level_y, x1 - x0 + 4, y1 - level_y + 2, 0))
    p.fill(RoundRect(x0, level_y - 1, x1 - x0, 2.2, 0), lighter(rgb, 0.6), clip=body)
    w, h = x1 - x0, y1 - y0
    p.fill(Ellipse(x0 + w * 0.3, y0 + h * 0.55, w * 0.08, h * 0.22, 8), (255, 255, 255, 120), clip=body)


def test_tube(p, x, top, bottom, rgb, level):
    tube = RoundRect(x, top, 9, bottom - top, (1, 1, 4.5, 4.5))
    flask_liquid(p, tube, top + (bottom - top) * (1 - level), rgb)
    p.fill(RoundRect(x - 1.5, top - 2, 12, 3, 1).grown(1), INK)
    p.fill(RoundRect(x - 1.5, top - 2, 12, 3, 1), STEEL_SHINE)


# --- the lab ---------------------------------------------------------------------------------------

def lab_pictures():
    pics = {}

    def body(p):
        # The shelving cabinet at the back, specimens and glassware on its shelves.
        cab = RoundRect(12, 30, 276, 182, 8)
        p.lit(cab, STEEL, shine=0.4, edge=2.0)
        recess = RoundRect(24, 56, 252, 148, 4)
        p.ink(recess, 2)
        p.fill(recess, Vertical([(56, (24, 32, 50)), (204, (40, 52, 74))]))
        p.fill(recess, (120, 230, 200, 26), cut=recess.moved(0, 30))
        for sy in (124,):
            p.lit(RoundRect(24, sy, 252, 7, 1), STEEL_LIGHT, outline=1.5, shine=0.5, edge=1.0)
        # top shelf: a rack of test tubes, a tall bottle, a round jar, two beakers
        p.lit(RoundRect(32, 110, 78, 12, 2), HAZARD, outline=1.5, shine=0.4, edge=0.8)
        for i, (rgb, lvl) in enumerate(((LIQUID_GREEN, 0.6), (LIQUID_CYAN, 0.8), (HAZARD_YELLOW, 0.5),
                                        (LIQUID_VIOLET, 0.7), (ALERT, 0.55), (LIQUID_GREEN, 0.4))):
            test_tube(p, 36 + i * 12, 72, 116, rgb, lvl)
        p.lit(RoundRect(32, 100, 78, 6, 1), darker(HAZARD, 0.15), outline=1.2, shine=0.3, edge=0.6)
        bottle = Union(RoundRect(122, 84, 26, 40, 5), RoundRect(129, 68, 12, 20, 2))
        flask_liquid(p, bottle, 94, (70, 140, 250))
        p.lit(RoundRect(127, 62, 16, 8, 2), ALERT, outline=1.5, shine=0.4, edge=0.6)
        jar = RoundRect(158, 86, 40, 38, 8)
        flask_liquid(p, jar, 98, (120, 240, 200))
        gem(p, 172, 110, 7, GEM_HUES[0])
        gem(p, 186, 112, 6, GEM_HUES[2])
        p.lit(RoundRect(156, 80, 44, 8, 2), STEEL_LIGHT, outline=1.5, shine=0.4, edge=0.6)
        for bx, bw, bh, rgb in ((210, 28, 34, LIQUID_VIOLET), (244, 24, 26, HAZARD_YELLOW)):
            beaker = RoundRect(bx, 124 - bh, bw, bh, (1, 1, 4, 4))
            flask_liquid(p, beaker, 124 - bh * 0.55, rgb)
            for ty in range(int(124 - bh + 8), 122, 6):
                p.line([(bx + bw - 7, ty), (bx + bw - 2, ty)], 1, (255, 255, 255, 150))
        # bottom shelf: a microscope, then specimen jars each holding a glowing ore
        p.lit(RoundRect(32, 192, 50, 10, 3), STEEL_DARK, outline=1.5, shine=0.3, edge=0.8)
        p.line([(70, 194), (72, 170), (66, 150)], 8, STEEL_LIGHT, outline=1.5)
        p.lit(RoundRect(34, 174, 34, 6, 2), STEEL_LIGHT, outline=1.5, shine=0.4, edge=0.6)
        barrel = Poly([(48, 166), (58, 136), (68, 140), (58, 170)])
        p.lit(barrel, STEEL_SHINE, outline=1.5, shine=0.4, edge=0.8)
        p.lit(Poly([(55, 138), (59, 126), (69, 130), (65, 142)]), STEEL_DARK, outline=1.5, shine=0.3, edge=0.6)
        p.lit(RoundRect(48, 166, 9, 8, 2), STEEL_DARK, outline=1.2, shine=0.3, edge=0.5)
        p.lit(Ellipse(71, 160, 4.5), HAZARD, outline=1.2, shine=0.4, edge=0.5)
        for i, hue in enumerate((GEM_HUES[1], GEM_HUES[3], GEM_HUES[4], GEM_HUES[5], GEM_HUES[2])):
            jx = 98 + i * 36
            jar = RoundRect(jx, 160, 28, 38, 6)
            p.glow(jx + 14, 182, 16, hue, 0.45)
            flask_liquid(p, jar, 170, lighter(hue, 0.3))
            gem(p, jx + 14, 184, 8, hue)
            p.lit(RoundRect(jx - 2, 154, 32, 7, 2), STEEL_LIGHT, outline=1.5, shine=0.4, edge=0.6)
        # the cabinet's crest: a green disc with a flask, the room's sign
        p.lit(RoundRect(112, 20, 76, 22, 8), STEEL_DARK, outline=2, shine=0.3, edge=1.0)
        disc = Ellipse(150, 26, 22)
        p.glow(150, 26, 34, LIQUID_GREEN, 0.5)
        p.lit(disc, (60, 190, 110), shine=0.4, edge=1.8)
        icon = Union(RoundRect(145, 10, 10, 12, 1), Poly([(145, 20), (155, 20), (164, 38), (136, 38)]))
        p.fill(icon.grown(1.5), INK)
        p.fill(icon, (240, 255, 245))
        p.fill(Poly([(140, 31), (160, 31), (163, 37), (137, 37)]), (60, 190, 110))
        for x in (20, 280):
            bolt(p, x, 40)
            bolt(p, x, 202)
        # the splashback behind the bench, where the big glassware and the screen stand
        back = RoundRect(8, 212, 284, 84, 0)
        p.fill(back.grown(2), INK)
        p.fill(back, Vertical([(212, STEEL_DARK), (296, (44, 52, 66))]))
        for sx in range(24, 292, 28):
            p.line([(sx, 214), (sx, 294)], 1, (34, 40, 52))
        # the monitor on the bench, on its stand
        p.lit(RoundRect(226, 282, 16, 14, 2), STEEL_DARK, outline=1.5, shine=0.3, edge=0.6)
        p.lit(RoundRect(180, 214, 108, 74, 8), STEEL_LIGHT, shine=0.45, edge=1.6)
        screen_panel(p, RoundRect(188, 222, 92, 56, 4), (16, 48, 52))
        # a molecule and a trace on it
        atoms = [(204, 238), (220, 232), (232, 244), (218, 254), (246, 236)]
        for (ax, ay), (bx, by) in zip(atoms, atoms[1:]):
            p.line([(ax, ay), (bx, by)], 1.6, (120, 240, 200))
        for i, (ax, ay) in enumerate(atoms):
            p.fill(Ellipse(ax, ay, 4 if i % 2 else 3).grown(1), INK)
            p.fill(Ellipse(ax, ay, 4 if i % 2 else 3), (150, 255, 210) if i % 2 else (255, 220, 120))
        trace = [(192 + i * 4, 270 - 6 * math.sin(i * 0.9) * (1 if i % 3 else 0.3)) for i in range(22)]
        p.line(trace, 1.4, (120, 240, 200, 200))
        # the bench: a thick counter over cupboards, a hazard band at its foot
        top = RoundRect(2, 292, 296, 18, 5)
        p.lit(top, STEEL_SHINE, shine=0.5, edge=1.6)
        cup = RoundRect(10, 308, 280, 86, 4)
        p.lit(cup, STEEL, shine=0.35, edge=1.6)
        for dx in (16, 110, 204):
            door = RoundRect(dx, 316, 80, 58, 4)
            p.lit(door, STEEL_LIGHT, outline=1.5, shine=0.35, edge=1.0)
            p.lit(RoundRect(dx + 28, 322, 24, 5, 2), STEEL_DARK, outline=1.2, shine=0.3, edge=0.5)
        p.ink(RoundRect(10, 378, 280, 14, 0), 1)
        hazard_band(p, 10, 378, 280, 14)
        # the ring stand and burner under the round flask, the round flask's violet brew
        p.lit(RoundRect(122, 284, 56, 8, 2), STEEL_DARK, outline=1.5, shine=0.3, edge=0.6)
        p.line([(172, 286), (172, 208)], 3, STEEL_LIGHT, outline=1.2)
        p.line([(172, 232), (150, 232)], 2.5, STEEL_LIGHT, outline=1.2)
        p.lit(RoundRect(140, 270, 20, 14, 3), STEEL, outline=1.5, shine=0.4, edge=0.6)
        ball = Union(Ellipse(150, 236, 20), RoundRect(145, 198, 10, 26, 1))
        flask_liquid(p, ball, 230, LIQUID_VIOLET)
        p.fill(RoundRect(143, 196, 14, 4, 1).grown(1), INK)
        p.fill(RoundRect(143, 196, 14, 4, 1), STEEL_SHINE)
        # the great conical flask of green, the lab's first sight
        cone = Poly([(60, 186), (80, 186), (80, 214), (112, 282), (112, 286), (28, 286), (28, 282), (60, 214)])
        flask_liquid(p, cone, 236, LIQUID_GREEN)
        p.fill(RoundRect(56, 182, 28, 6, 2).grown(1), INK)
        p.fill(RoundRect(56, 182, 28, 6, 2), STEEL_SHINE)
        for ty in (250, 262, 274):
            p.line([(94, ty), (102, ty)], 1.2, (255, 255, 255, 170))

    def bubble(p):
        c = Ellipse(5, 5, 3.6)
        p.fill(c.grown(1), INK + (220,))
        p.fill(c, (200, 255, 220, 230))
        p.fill(Ellipse(4, 3.8, 1.2), (255, 255, 255))

    def glow(p):
        p.glow(40, 40, 40, LIQUID_GREEN, 0.7)

    def screen_glow(p):
        p.fill(RoundRect(0, 0, 92, 56, 4), (120, 255, 210, 40))
        p.fill(RoundRect(0, 0, 92, 3, 1), (200, 255, 240, 110))

    def blip(p):
        p.glow(5, 5, 5, (160, 255, 220), 1.0)
        p.fill(Ellipse(5, 5, 1.6), (255, 255, 255))

    def burner(p):
        outer = Poly([(1, 18), (11, 18), (9, 10), (6, 2), (3, 10)])
        p.fill(outer.grown(0.8), (30, 60, 140, 160))
        p.fill(outer, (110, 170, 255, 230))
        p.fill(Poly([(4, 18), (8, 18), (6, 9)]), (230, 245, 255))

    def lamp(p):
        p.glow(8, 8, 8, (120, 255, 150), 1.0)
        p.fill(Ellipse(8, 8, 2.6).grown(1), INK)
        p.fill(Ellipse(8, 8, 2.6), (200, 255, 210))

    pics["body"] = Picture("center/lab.png", 300, 400, body, res=1)
    pics["bubble"] = Picture("center/lab_bubble.png", 10, 10, bubble, res=2)
    pics["glow"] = Picture("center/lab_glow.png", 80, 80, glow, res=1)
    pics["screen"] = Picture("center/lab_screen.png", 92, 56, screen_glow, res=1)
    pics["blip"] = Picture("center/lab_blip.png", 10, 10, blip, res=2)
    pics["burner"] = Picture("center/lab_burner.png", 12, 20, burner, res=2, pivot=(6, 18))
    pics["lamp"] = Picture("center/lamp_green.png", 16, 16, lamp, res=2)
    return pics


# --- the drill monitor ------------------------------------------------------------------------------

def info_pictures():
    pics = {}

    def body(p):
        frame = RoundRect(4, 4, 242, 190, 14)
        p.lit(frame, STEEL_LIGHT, shine=0.45, edge=2.0)
        for x in (14, 236):
            bolt(p, x, 14)
            bolt(p, x, 184)
        screen = RoundRect(18, 16, 214, 150, 6)
        screen_panel(p, screen)
        # the drill's ground in cross-section, a band for each planet's rock, with a grid over it
        bands = [(64, (150, 112, 80)), (84, (176, 78, 42)), (104, (90, 150, 180)), (124, (110, 74, 64)),
                 (144, (120, 70, 170))]
        for i, (y, rgb) in enumerate(bands):
            bottom = bands[i + 1][0] if i + 1 < len(bands) else 166
            p.fill(RoundRect(18, y, 182, bottom - y, 0), mix(rgb, SCREEN, 0.45) + (255,), clip=screen)
            p.line([(18, y), (200, y)], 1.2, lighter(rgb, 0.3))
        p.fill(RoundRect(18, 62, 182, 3, 0), (120, 220, 120), clip=screen)
        for gx in range(38, 200, 20):
            p.line([(gx, 24), (gx, 164)], 0.6, (110, 230, 255, 40))
        for gy in range(28, 166, 16):
            p.line([(20, gy), (200, gy)], 0.6, (110, 230, 255, 40))
        # the rig on the surface and its shaft down through the bands
        derrick = Poly([(96, 62), (104, 30), (112, 30), (120, 62)])
        p.fill(derrick.grown(1.5), INK)
        p.fill(derrick, (160, 235, 255, 230))
        p.fill(Poly([(102, 58), (107, 38), (109, 38), (114, 58)]), (30, 60, 90))
        p.line([(99, 50), (117, 50)], 1.2, (30, 60, 90))
        p.fill(RoundRect(90, 58, 36, 6, 2).grown(1), INK)
        p.fill(RoundRect(90, 58, 36, 6, 2), HAZARD_YELLOW)
        p.line([(108, 64), (108, 128)], 6, INK)
        p.line([(108, 64), (108, 128)], 3.2, (160, 235, 255))
        for y in range(70, 128, 8):
            p.line([(105, y), (111, y + 4)], 1, (30, 60, 90))
        # the depth ruler at the right with its marker where the drill has reached
        ruler = RoundRect(206, 22, 20, 140, 3)
        p.fill(ruler, (10, 20, 36))
        for i, y in enumerate(range(28, 160, 10)):
            p.line([(208, y), (208 + (12 if i % 5 == 0 else 7), y)], 1.2, (110, 230, 255, 200))
        p.fill(RoundRect(212, 64, 8, 66, 2), (79, 209, 106, 200))
        # the strip under the screen: a hazard edge and the monitor's lamps
        p.ink(RoundRect(18, 172, 214, 10, 0), 1)
        hazard_band(p, 18, 172, 214, 10)
        for x, rgb in ((200, PROGRESS), (214, HAZARD_YELLOW)):
            led(p, x, 186, rgb)
        p.lit(RoundRect(36, 182, 60, 8, 3), STEEL_DARK, outline=1.2, shine=0.3, edge=0.5)

    def bit(p):
        # The drill head at the shaft's end, which digs on and on.
        head = Poly([(2, 0), (20, 0), (20, 10), (11, 24), (2, 10)])
        p.fill(head.grown(1.5), INK)
        p.fill(head, Vertical([(0, (220, 250, 255)), (24, (110, 200, 240))]))
        p.line([(3, 6), (19, 10)], 1.3, (30, 60, 90))
        p.line([(5, 13), (17, 16)], 1.3, (30, 60, 90))

    def ping(p):
        ring = Ellipse(30, 30, 27)
        p.fill(ring, (140, 240, 255, 220), cut=Ellipse(30, 30, 23))
        p.fill(Ellipse(30, 30, 23), (140, 240, 255, 40))

    def scan(p):
        p.fill(RoundRect(0, 0, 214, 10, 0), Vertical([(0, (140, 240, 255, 0)), (8, (140, 240, 255, 70)),
                                                      (10, (220, 255, 255, 140))]))

    def marker(p):
        arrow = Poly([(0, 0), (12, 7), (0, 14)])
        p.fill(arrow.grown(1), INK)
        p.fill(arrow, HAZARD_YELLOW)

    def strut(p):
        p.lit(RoundRect(2, 0, 10, 116, 2), STEEL, outline=2, shine=0.45, edge=1.0)
        for y in (18, 58, 98):
            p.fill(RoundRect(2, y, 10, 3, 0), darker(STEEL, 0.3))
        p.lit(RoundRect(0, 108, 14, 10, 2), STEEL_DARK, outline=1.5, shine=0.3, edge=0.6)

    def lamp(p):
        p.glow(8, 8, 8, (255, 80, 60), 1.0)
        p.fill(Ellipse(8, 8, 2.6).grown(1), INK)
        p.fill(Ellipse(8, 8, 2.6), (255, 150, 120))

    pics["body"] = Picture("center/info.png", 250, 200, body, res=1)
    pics["bit"] = Picture("center/info_bit.png", 22, 26, bit, res=2, pivot=(11, 0))
    pics["ping"] = Picture("center/info_ping.png", 60, 60, ping, res=1)
    pics["scan"] = Picture("center/info_scan.png", 214, 10, scan, res=1)
    pics["marker"] = Picture("center/info_marker.png", 14, 16, marker, res=2)
    pics["strut"] = Picture("center/info_strut.png", 14, 120, strut, res=1, pivot=(7, 118))
    pics["lamp"] = Picture("center/lamp_red.png", 16, 16, lamp, res=2)
    return pics


# --- the mission console ---------------------------------------------------------------------------

# The chain's stations on the console's screen (picture units): two done, the third under way.
CHAIN = [(78, 74), (136, 46), (194, 72), (252, 44), (304, 68)]
CHAIN_DONE = 2


def mission_pictures():
    pics = {}

    def body(p):
        board = RoundRect(26, 4, 318, 124, 14)
        p.lit(board, STEEL_LIGHT, shine=0.45, edge=2.0)
        for x in (38, 332):
            bolt(p, x, 16)
            bolt(p, x, 116)
        screen = RoundRect(44, 16, 282, 98, 6)
        screen_panel(p, screen)
        for gx in range(60, 326, 24):
            p.line([(gx, 20), (gx, 110)], 0.6, (110, 230, 255, 30))
        # the chain: links between the stations, bright where the way is done
        for i, ((ax, ay), (bx, by)) in enumerate(zip(CHAIN, CHAIN[1:])):
            done = i < CHAIN_DONE
            p.line([(ax, ay), (bx, by)], 8, INK)
            p.line([(ax, ay), (bx, by)], 4.5, PROGRESS if done else (70, 84, 104))
            if not done:
                for f in (0.3, 0.5, 0.7):
                    p.fill(Ellipse(ax + (bx - ax) * f, ay + (by - ay) * f, 1.3), (140, 156, 176))
        for i, (cx, cy) in enumerate(CHAIN):
            node = Ellipse(cx, cy, 15)
            if i < CHAIN_DONE:
                p.lit(node, PROGRESS, outline=2, shine=0.45, edge=1.4)
                p.line([(cx - 6, cy), (cx - 1.5, cy + 5), (cx + 7, cy - 6)], 3.6, INK)
                p.line([(cx - 6, cy), (cx - 1.5, cy + 5), (cx + 7, cy - 6)], 2.2, WHITE)
            elif i == CHAIN_DONE:
                p.lit(node, HAZARD, outline=2, shine=0.5, edge=1.4)
                p.fill(star(cx, cy + 0.5, 10, 4.2).grown(1), INK)
                p.fill(star(cx, cy + 0.5, 10, 4.2), (255, 250, 210))
            elif i < len(CHAIN) - 1:
                p.lit(node, (80, 92, 112), outline=2, shine=0.35, edge=1.2)
                # locked: a padlock
                shackle = ring_arc(cx, cy - 2, 4.5, 2.4, 180, 360)
                p.fill(shackle.grown(1), INK)
                p.fill(shackle, (150, 162, 180))
                p.fill(RoundRect(cx - 7, cy - 2, 14, 10, 2).grown(1), INK)
                p.fill(RoundRect(cx - 7, cy - 2, 14, 10, 2), (170, 182, 200))
                p.fill(RoundRect(cx - 1, cy + 1, 2, 4, 1), INK)
            else:
                # the chain's goal: a flag waiting on its last station
                p.lit(node, (80, 92, 112), outline=2, shine=0.35, edge=1.2)
                p.line([(cx - 4, cy + 9), (cx - 4, cy - 10)], 2.4, STEEL_SHINE, outline=1)
                flag = Poly([(cx - 3, cy - 10), (cx + 9, cy - 6), (cx - 3, cy - 1)])
                p.fill(flag.grown(1), INK)
                p.fill(flag, ALERT)
        # the desk: a sloping top with keys and switches, a solid front standing on the deck
        desk = Poly([(12, 128), (358, 128), (368, 160), (2, 160)])
        p.lit(desk, STEEL_SHINE, shine=0.45, edge=1.6)
        keys = RoundRect(130, 134, 110, 20, 3)
        p.lit(keys, STEEL_DARK, outline=1.5, shine=0.2, edge=0.6)
        for row in range(2):
            for col in range(10):
                p.fill(RoundRect(134 + col * 10.5, 137 + row * 8.5, 8, 6, 1.5), lighter(STEEL, 0.25 + 0.1 * row))
        for i, rgb in enumerate((ALERT, HAZARD_YELLOW, PROGRESS)):
            led(p, 42 + i * 18, 144, rgb, r=5)
        for i in range(3):
            sx = 272 + i * 22
            p.fill(RoundRect(sx, 134, 6, 20, 3), (24, 30, 44))
            p.lit(RoundRect(sx - 4, 140 - i * 3 + 6, 14, 7, 2), HAZARD, outline=1.2, shine=0.4, edge=0.6)
        front = RoundRect(8, 158, 354, 70, 6)
        p.lit(front, STEEL, shine=0.35, edge=1.8)
        p.lit(RoundRect(124, 170, 122, 28, 5), STEEL_DARK, outline=1.5, shine=0.3, edge=0.8)
        for vy in range(176, 194, 5):
            p.line([(132, vy), (238, vy)], 1.6, (30, 36, 48))
        for x in (30, 340):
            bolt(p, x, 176)
        p.ink(RoundRect(8, 204, 354, 14, 0), 1)
        hazard_band(p, 8, 204, 354, 14)

    def halo(p):
        p.glow(25, 25, 25, HAZARD_YELLOW, 0.8)

    def spark(p):
        p.glow(8, 8, 8, (180, 255, 200), 1.0)
        p.fill(Ellipse(8, 8, 2.4), (255, 255, 255))

    def button(p):
        p.glow(10, 10, 10, (255, 240, 200), 0.9)

    pics["body"] = Picture("center/mission.png", 370, 220, body, res=1)
    pics["halo"] = Picture("center/mission_halo.png", 50, 50, halo, res=1)
    pics["spark"] = Picture("center/mission_spark.png", 16, 16, spark, res=2)
    pics["button"] = Picture("center/mission_button.png", 20, 20, button, res=1)
    return pics


# --- the archive -----------------------------------------------------------------------------------

def history_pictures():
    pics = {}

    def body(p):
        case = RoundRect(4, 4, 92, 112, 8)
        p.lit(case, STEEL_LIGHT, shine=0.45, edge=1.8)
        reels = RoundRect(12, 12, 76, 44, 6)
        p.ink(reels, 2)
        p.fill(reels, Vertical([(12, (30, 38, 56)), (56, (16, 22, 36))]))
        # the tape between the reels, and the head it runs over
        p.line([(20, 46), (50, 52), (80, 46)], 2, (90, 60, 40))
        p.lit(RoundRect(44, 48, 12, 6, 1), STEEL, outline=1, shine=0.4, edge=0.5)
        log = RoundRect(12, 62, 76, 40, 4)
        screen_panel(p, log, (14, 40, 34))
        for i, (w, rgb) in enumerate(((52, (120, 240, 160)), (38, (120, 240, 160)), (58, (255, 210, 90)),
                                      (30, (120, 240, 160)))):
            p.fill(RoundRect(18, 66 + i * 7, w, 3.4, 1.5), rgb + (200,))
            p.fill(RoundRect(18, 66 + i * 7, 4, 3.4, 1.5), (255, 255, 255, 200))
        for x, rgb in ((20, PROGRESS), (30, HAZARD_YELLOW)):
            led(p, x, 109, rgb, r=2.2)
        p.lit(RoundRect(58, 106, 28, 6, 2), STEEL_DARK, outline=1, shine=0.3, edge=0.5)

    def reel(p):
        disc = Ellipse(16, 16, 15)
        p.fill(disc.grown(1.5), INK)
        p.fill(disc, Radial(16, 16, [(0, (70, 50, 36)), (8, (110, 76, 50)), (15, (70, 48, 32))]))
        hub = Ellipse(16, 16, 7)
        p.lit(hub, STEEL_SHINE, outline=1.2, shine=0.3, shade=0.2, edge=0.6)
        for i in range(3):
            a = math.radians(90 + 120 * i)
            p.fill(Ellipse(16 + 4 * math.cos(a), 16 + 4 * math.sin(a), 1.8), INK)
        p.fill(Ellipse(16, 16, 1.5), INK)

    def line(p):
        p.fill(RoundRect(0, 0, 40, 3.4, 1.5), (255, 210, 90, 230))

    def cursor(p):
        p.fill(RoundRect(0, 0, 5, 5, 1), (200, 255, 210))

    pics["body"] = Picture("center/history.png", 100, 120, body, res=1)
    pics["reel"] = Picture("center/history_reel.png", 32, 32, reel, res=2)
    pics["line"] = Picture("center/history_line.png", 40, 4, line, res=2, pivot=(0, 2))
    pics["cursor"] = Picture("center/history_cursor.png", 5, 5, cursor, res=2)
    return pics


# --- the exchange ----------------------------------------------------------------------------------

def exchange_pictures():
    pics = {}

    def body(p):
        # The sign over the counter: a coin and a gem with arrows turning one into the other.
        sign = RoundRect(8, 4, 164, 62, 12)
        p.glow(90, 36, 90, HAZARD_YELLOW, 0.25)
        p.lit(sign, HAZARD, shine=0.45, edge=1.8)
        p.fill(RoundRect(16, 12, 148, 46, 8), Vertical([(12, (60, 36, 14)), (58, (36, 20, 8))]))
        coin_face(p, 46, 35, 15, outline=2)
        gem(p, 134, 35, 15, GEM_HUES[5], outline=2)
        for y, right in ((28, True), (42, False)):
            x0, x1 = (68, 108) if right else (112, 72)
            head = Poly([(x1, y), (x1 - (6 if right else -6), y - 5), (x1 - (6 if right else -6), y + 5)])
            p.line([(x0, y), (x1 - (4 if right else -4), y)], 6, INK)
            p.fill(head.grown(1.2), INK)
            p.line([(x0, y), (x1 - (4 if right else -4), y)], 3, HAZARD_YELLOW if right else PROGRESS)
            p.fill(head, HAZARD_YELLOW if right else PROGRESS)
        # the booth: posts, a back wall with the price board, the counter in front
        for x in (12, 154):
            p.lit(RoundRect(x, 62, 14, 160, 2), STEEL, outline=2, shine=0.45, edge=1.0)
        back = RoundRect(26, 66, 128, 150, 2)
        p.fill(back.grown(2), INK)
        p.fill(back, Vertical([(66, (40, 48, 64)), (216, (28, 34, 46))]))
        board = RoundRect(36, 76, 108, 64, 5)
        p.lit(board, STEEL_DARK, outline=2, shine=0.3, edge=0.8)
        screen_panel(p, RoundRect(42, 82, 96, 52, 3), (16, 40, 36))
        for i, h in enumerate((14, 22, 18, 30, 38)):
            p.fill(RoundRect(50 + i * 15, 128 - h, 10, h, 1), (79, 209, 106, 220))
            p.fill(RoundRect(50 + i * 15, 128 - h, 10, 2, 1), (200, 255, 210))
        p.line([(52, 116), (82, 104), (96, 110), (130, 86)], 2, HAZARD_YELLOW)
        # ores heaped on the left of the counter, stacks of coins on the right
        p.lit(RoundRect(20, 204, 74, 12, 4), (110, 84, 62), outline=1.5, shine=0.3, edge=0.6)
        for cx, cy, r, hue in ((34, 198, 10, GEM_HUES[2]), (56, 196, 11, GEM_HUES[1]), (78, 200, 9, GEM_HUES[0]),
                               (46, 184, 9, GEM_HUES[4]), (67, 182, 10, GEM_HUES[3])):
            gem(p, cx, cy, r, hue, outline=1.5)
        for sx, n in ((112, 5), (132, 8), (152, 3)):
            for k in range(n):
                y = 212 - k * 5
                p.lit(Ellipse(sx, y, 9, 3.6), GOLD, outline=1.2, shine=0.5, shade=0.3, edge=0.8)
        top = RoundRect(2, 214, 176, 16, 5)
        p.lit(top, STEEL_SHINE, shine=0.5, edge=1.6)
        front = RoundRect(8, 228, 164, 120, 6)
        p.lit(front, STEEL, shine=0.35, edge=1.8)
        panel = RoundRect(22, 240, 136, 70, 5)
        p.lit(panel, STEEL_LIGHT, outline=1.5, shine=0.35, edge=1.0)
        slot = RoundRect(70, 252, 40, 10, 4)
        p.fill(slot.grown(1.5), INK)
        p.fill(slot, Vertical([(252, (255, 240, 170)), (262, GOLD_DARK)]))
        coin_face(p, 90, 284, 12, outline=1.5)
        for x in (36, 144):
            bolt(p, x, 254)
            bolt(p, x, 298)
        p.ink(RoundRect(8, 322, 164, 14, 0), 1)
        hazard_band(p, 8, 322, 164, 14)

    def coin(p):
        coin_face(p, 13, 13, 12, outline=1.5)

    def glint(p):
        sparkle(p, 10, 10, 9)

    def sign_glow(p):
        p.fill(RoundRect(0, 0, 148, 46, 8), (255, 230, 150, 60))

    pics["body"] = Picture("center/exchange.png", 180, 350, body, res=1)
    pics["coin"] = Picture("center/exchange_coin.png", 26, 26, coin, res=2)
    pics["glint"] = Picture("center/glint.png", 20, 20, glint, res=2)
    pics["sign"] = Picture("center/exchange_sign.png", 148, 46, sign_glow, res=1)
    return pics


# --- the armature ----------------------------------------------------------------------------------

def blink(d, on_from, on_to, low=40):
    """A lamp lit from on_from to on_to (fractions of the round), dim the rest."""
    return [key(0, opacity=low), key(d * on_from, opacity=low), key(d * on_from + 0.05, opacity=255),
            key(d * on_to, opacity=255), key(d * on_to + 0.05, opacity=low), key(d, opacity=low)]


def breathe(d, low, high, scale=(1.0, 1.0), phase=0.0):
    """Opacity (and scale) swelling and settling once a round, starting at `phase` of it."""
    def at(u):
        f = 0.5 - 0.5 * math.cos(2 * math.pi * (u + phase))
        return {"opacity": low + (high - low) * f, "scale": scale[0] + (scale[1] - scale[0]) * f}
    return sampled(d, at, 8)


def ui2():
    lab, info, mission = lab_pictures(), info_pictures(), mission_pictures()
    history, exchange = history_pictures(), exchange_pictures()
    lb, ib, mb, hb, eb = lab["body"], info["body"], mission["body"], history["body"], exchange["body"]
    glint = exchange["glint"]
    parts = [
        # the deck's own lamps and the stars through the window, behind everything
        Part("deck", None, (0, 0), z=-1),
        Part("pillar_lamp", info["lamp"], PILLAR_LAMP, parent="deck"),
    ]
    parts += [Part("star%d" % i, glint, at, parent="deck", scale=0.7) for i, at in enumerate(WINDOW_GLINTS)]
    parts += [
        # the drill monitor, hanging from the ceiling before the window
        Part("info", None, INFO, z=0),
        Part("info_strut_l", info["strut"], local(ib, 40, 8), parent="info", z=-1),
        Part("info_strut_r", info["strut"], local(ib, 210, 8), parent="info", z=-1),
        Part("info_body", ib, (0, 0), parent="info"),
        Part("info_bit", info["bit"], local(ib, 108, 126), parent="info", z=1),
        Part("info_ping", info["ping"], local(ib, 108, 148), parent="info", z=2),
        Part("info_scan", info["scan"], local(ib, 125, 20), parent="info", z=3),
        Part("info_marker", info["marker"], local(ib, 200, 130), parent="info", z=3),
        Part("info_lamp", info["lamp"], local(ib, 228, 186), parent="info", z=3),
        # the archive on the right-hand wall
        Part("history", None, HISTORY, z=0),
        Part("history_body", hb, (0, 0), parent="history"),
        Part("history_reel_l", history["reel"], local(hb, 31, 33), parent="history", z=1),
        Part("history_reel_r", history["reel"], local(hb, 69, 33), parent="history", z=1),
        Part("history_line", history["line"], local(hb, 18, 95.7), parent="history", z=1),
        Part("history_cursor", history["cursor"], local(hb, 62, 95.7), parent="history", z=2),
        # the lab at the lower left
        Part("lab", None, LAB, z=1),
        Part("lab_body", lb, (0, 0), parent="lab"),
        Part("lab_glow", lab["glow"], local(lb, 70, 258), parent="lab", z=1),
        Part("lab_bubble0", lab["bubble"], local(lb, 62, 282), parent="lab", z=2),
        Part("lab_bubble1", lab["bubble"], local(lb, 76, 282), parent="lab", z=2),
        Part("lab_bubble2", lab["bubble"], local(lb, 88, 282), parent="lab", z=2),
        Part("lab_burner", lab["burner"], local(lb, 150, 271), parent="lab", z=1),
        Part("lab_screen", lab["screen"], local(lb, 234, 250), parent="lab", z=1),
        Part("lab_blip", lab["blip"], local(lb, 194, 270), parent="lab", z=2),
        Part("lab_lamp", lab["lamp"], local(lb, 268, 44), parent="lab", z=1),
        # the exchange at the right
        Part("exchange", None, EXCHANGE, z=1),
        Part("exchange_body", eb, (0, 0), parent="exchange"),
        Part("exchange_sign", exchange["sign"], local(eb, 90, 35), parent="exchange", z=1),
        Part("exchange_coin", exchange["coin"], local(eb, 132, 160), parent="exchange", z=1),
        Part("exchange_glint0", glint, local(eb, 52, 190), parent="exchange", z=2),
        Part("exchange_glint1", glint, local(eb, 126, 30), parent="exchange", z=2),
        # the mission console in front
        Part("mission", None, MISSION, z=2),
        Part("mission_body", mb, (0, 0), parent="mission"),
        Part("mission_halo", mission["halo"], local(mb, *CHAIN[CHAIN_DONE]), parent="mission", z=1),
        Part("mission_spark", mission["spark"], local(mb, *CHAIN[0]), parent="mission", z=2, scale=1.4),
    ]
    parts += [Part("mission_button%d" % i, mission["button"], local(mb, 42 + i * 18, 144), parent="mission", z=1)
              for i in range(3)]

    tracks = {}
    # The lab: bubbles climb the green flask and burst at its surface, the brew glows, the burner
    # flickers under the round flask, the screen's trace runs on.
    for i in range(3):
        tracks["lab_bubble%d" % i] = staggered(D, lambda u, i=i: {
            "x": 3 * math.sin(2 * math.pi * (u * 2 + i * 0.3)), "y": 44 * u, "scale": 0.6 + 0.6 * u,
            "opacity": 0 if u in (0.0, 1.0) else int(255 * min(1.0, (1 - u) * 6))}, 8, i / 3)
    tracks["lab_glow"] = breathe(D, 120, 230, (0.95, 1.1))
    tracks["lab_burner"] = sampled(D, lambda u: {"scale": (1.0 + 0.08 * math.sin(2 * math.pi * 6 * u),
                                                            1.0 + 0.22 * math.sin(2 * math.pi * 8 * u))}, 48)
    tracks["lab_screen"] = breathe(D, 90, 220, phase=0.25)
    tracks["lab_blip"] = staggered(D, lambda u: {"x": 82 * u, "y": 6 * math.sin(2 * math.pi * 3 * u),
                                                 "opacity": 0 if u in (0.0, 1.0) else 255}, 16, 0.0)
    tracks["lab_lamp"] = blink(D, 0.0, 0.5)
    # The drill monitor: the head digs in short strokes, a sonar ping spreads from it, a scan line
    # sweeps the screen, the depth marker blinks, the red lamp winks.
    tracks["info_bit"] = sampled(D, lambda u: {"y": -2.5 * abs(math.sin(2 * math.pi * 4 * u))}, 32)
    tracks["info_ping"] = staggered(D, lambda u: {"scale": 0.2 + 1.0 * u,
                                                  "opacity": 0 if u in (0.0, 1.0) else int(255 * (1 - u))}, 8, 0.0)
    tracks["info_scan"] = [key(0, opacity=0), key(0.05, opacity=200), key(D * 0.6, 0, -140, opacity=200),
                           key(D * 0.6 + 0.05, 0, -140, opacity=0), key(D, opacity=0)]
    tracks["info_marker"] = blink(D, 0.0, 0.7, low=90)
    tracks["info_lamp"] = blink(D, 0.5, 0.6)
    # The mission chain: a light runs the links done so far up to the station under way, which
    # glows; the desk's buttons take turns.
    path = [local(mb, *c) for c in CHAIN[:CHAIN_DONE + 1]]
    start = path[0]

    def run(u):
        legs = len(path) - 1
        if u >= 0.75:
            return {"x": path[-1][0] - start[0], "y": path[-1][1] - start[1], "opacity": 0}
        f = u / 0.75 * legs
        k = min(int(f), legs - 1)
        a, b = path[k], path[k + 1]
        t = f - k
        return {"x": a[0] + (b[0] - a[0]) * t - start[0], "y": a[1] + (b[1] - a[1]) * t - start[1],
                "opacity": 0 if u == 0 else 255}
    tracks["mission_spark"] = sampled(D, run, 16)
    tracks["mission_spark"][-1] = key(D, opacity=0)
    tracks["mission_halo"] = breathe(D, 110, 255, (0.85, 1.2))
    for i in range(3):
        tracks["mission_button%d" % i] = blink(D, i / 3, i / 3 + 0.2, low=0)
    # The archive: the reels wind the tape on, a new log line types itself out behind its cursor.
    tracks["history_reel_l"] = [key(0), key(D, rotation=360)]
    tracks["history_reel_r"] = [key(0), key(D, rotation=360)]
    tracks["history_line"] = [key(0, scale=(0.02, 1), opacity=0), key(0.05, scale=(0.02, 1)),
                              key(D * 0.6, scale=(1, 1)), key(D * 0.95, scale=(1, 1)),
                              key(D, scale=(0.02, 1), opacity=0)]
    tracks["history_cursor"] = [key(0, -40), key(D * 0.6, 0), key(D * 0.7, 0, opacity=0), key(D * 0.8, 0),
                                key(D * 0.9, 0, opacity=0), key(D * 0.95, 0), key(D, -40)]
    # The exchange: a coin turns over above its stack, the gems and the sign's gem catch the light.
    tracks["exchange_coin"] = sampled(D, lambda u: {"y": 4 * math.sin(2 * math.pi * u),
                                                    "scale": (max(0.08, abs(math.cos(2 * math.pi * 2 * u))), 1)}, 32)
    tracks["exchange_glint0"] = staggered(D, lambda u: {"scale": 0.1 + 0.9 * math.sin(math.pi * u),
                                                        "rotation": 90 * u,
                                                        "opacity": int(255 * math.sin(math.pi * u))}, 8, 0.1)
    tracks["exchange_glint1"] = staggered(D, lambda u: {"scale": 0.1 + 0.8 * math.sin(math.pi * u),
                                                        "rotation": 90 * u,
                                                        "opacity": int(255 * math.sin(math.pi * u))}, 8, 0.6)
    tracks["exchange_sign"] = breathe(D, 0, 200, phase=0.5)
    # The deck: the pillar lamp's slow beat, stars twinkling through the window.
    tracks["pillar_lamp"] = breathe(D, 60, 255, (0.8, 1.2))
    for i in range(len(WINDOW_GLINTS)):
        tracks["star%d" % i] = staggered(D, lambda u: {"scale": 0.1 + 0.6 * math.sin(math.pi * u),
                                                       "rotation": 90 * u,
                                                       "opacity": int(230 * math.sin(math.pi * u))},
                                         8, (i * 3 % 4) / 4)

    pictures = []
    for group in (lab, info, mission, history, exchange):
        for pic in group.values():
            if pic.name not in {p.name for p in pictures}:
                pictures.append(pic)
    moves = [Move("ani_center", D, True, parts=tracks)]
    return Armature("ui2", (960, 640), parts, moves, "research centre", sheet=("ui2_parts.plist", pictures))


def armatures():
    return [ui2()]
