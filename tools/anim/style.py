"""The shared look of the animation pictures: palette, lighting and the small pieces many parts use.

Space-mining machinery: steel greys with hazard orange and yellow, 2-unit near-black navy
outlines (1 unit on pictures under 24 units), light from the top left (a lighter top-left edge,
a darker bottom-right one). Everything here draws in design units through a Pen, which maps them
to the picture's pixels.
"""
import math

from canvas import (Canvas, Ellipse, Line, Poly, Radial, RoundRect, Solid, Union, Vertical, darker, hex_colour,
                    lighter, mix, regular, star)

INK = hex_colour("0d1322")
STEEL = hex_colour("5a6677")
STEEL_LIGHT = hex_colour("8c99ab")
STEEL_SHINE = hex_colour("c9d3df")
STEEL_DARK = (58, 66, 80)
HAZARD = hex_colour("f29a1f")
HAZARD_YELLOW = hex_colour("ffd23c")
GLASS = (96, 200, 236)
GLASS_DARK = (36, 92, 140)
PROGRESS = hex_colour("4fd16a")
STORAGE = (70, 214, 232)
ALERT = (226, 62, 48)
WHITE = (244, 246, 250)
ROCK = (122, 96, 78)
ROCK_DARK = (84, 64, 54)
DIRT = (150, 112, 80)
SMOKE = (196, 202, 214)
FIRE = (255, 140, 40)
GOLD = (250, 196, 52)
GOLD_DARK = (196, 128, 30)
SKIN = (240, 196, 160)
ALIEN = (120, 240, 140)


class Pen:
    """Draws design-unit shapes onto a canvas of `k` pixels a unit."""

    def __init__(self, canvas, k):
        self.canvas, self.k = canvas, k

    def fill(self, shape, paint, opacity=1.0, clip=None, cut=None):
        paint = Solid(paint) if isinstance(paint, (tuple, list)) else paint
        k = self.k
        self.canvas.fill(shape.scaled(k), paint.scaled(k), opacity, clip.scaled(k) if clip is not None else None,
                         cut.scaled(k) if cut is not None else None)

    def ink(self, shape, width=2.0, opacity=1.0):
        """The outline that goes under a shape drawn next."""
        if width > 0:
            self.fill(shape.grown(width), INK, opacity)

    def lit(self, shape, base, outline=2.0, shine=0.5, shade=0.35, edge=1.6, clip=None, opacity=1.0):
        """A solid piece lit from the top left: outline, a top-to-bottom gradient, a dark
        bottom-right rim and a bright top-left one."""
        _, y0, _, y1 = shape.bounds()
        if outline > 0:
            self.fill(shape.grown(outline), INK, opacity, clip=clip.grown(outline) if clip is not None else None)
        self.fill(shape, Vertical([(y0, lighter(base, 0.18)), (y1, darker(base, 0.22))]), opacity, clip=clip)
        if shade > 0:
            self.fill(shape, darker(base, shade), opacity, clip=clip, cut=shape.moved(-edge * 0.6, -edge * 1.3))
        if shine > 0:
            self.fill(shape, lighter(base, shine), opacity * 0.9, clip=clip, cut=shape.moved(edge * 0.5, edge))

    def glow(self, cx, cy, r, rgb, strength=1.0):
        self.fill(Ellipse(cx, cy, r), Radial(cx, cy, [(0, tuple(rgb[:3]) + (int(230 * strength),)),
                                                      (r * 0.5, tuple(rgb[:3]) + (int(90 * strength),)),
                                                      (r, tuple(rgb[:3]) + (0,))]))

    def line(self, points, width, colour, outline=0.0, opacity=1.0):
        shape = Line(points, width)
        if outline > 0:
            self.fill(shape.grown(outline), INK, opacity)
        self.fill(shape, colour, opacity)


class Picture:
    """One part picture: `w` x `h` design units drawn by `draw(pen)` at `res` pixels a unit.
    `pivot` is the point (design units from the top left) that sits at the part's offset and
    that it turns about; the centre when not given."""

    def __init__(self, name, w, h, draw, res=2, pivot=None):
        self.name, self.w, self.h, self.draw, self.res = name, w, h, draw, res
        self.pivot = pivot if pivot is not None else (w / 2, h / 2)

    def anchor(self):
        return (self.pivot[0] / self.w, 1 - self.pivot[1] / self.h)

    def render(self):
        c = Canvas(round(self.w * self.res), round(self.h * self.res))
        self.draw(Pen(c, self.res))
        return c


def outline_width(w, h):
    return 1.0 if min(w, h) < 24 else 2.0


# --- pieces ----------------------------------------------------------------------------------

def bolt(pen, x, y, r=1.6):
    pen.fill(Ellipse(x, y, r + 0.6), INK)
    pen.fill(Ellipse(x, y, r), STEEL_SHINE)
    pen.fill(Ellipse(x + 0.4, y + 0.4, r * 0.55), STEEL)


def hazard_band(pen, x, y, w, h, slant=None, stripe=None):
    """Orange and yellow diagonal stripes in a box, clipped to it."""
    box = RoundRect(x, y, w, h, 0)
    pen.fill(box, HAZARD)
    stripe = stripe or max(3.0, h * 0.9)
    slant = h if slant is None else slant
    sx = x - h
    while sx < x + w + h:
        pen.fill(Poly([(sx, y + h), (sx + stripe * 0.5, y + h), (sx + stripe * 0.5 + slant, y), (sx + slant, y)]),
                 HAZARD_YELLOW, clip=box)
        sx += stripe
    pen.fill(RoundRect(x, y, w, max(0.8, h * 0.16), 0), lighter(HAZARD_YELLOW, 0.4), 0.7)


def glass(pen, shape, outline=2.0, tint=GLASS):
    x0, y0, x1, y1 = shape.bounds()
    pen.ink(shape, outline)
    pen.fill(shape, Vertical([(y0, lighter(tint, 0.25)), (y1, darker(tint, 0.55))]))
    w, h = x1 - x0, y1 - y0
    pen.fill(Ellipse(x0 + w * 0.33, y0 + h * 0.3, w * 0.2, h * 0.12, -30), (255, 255, 255, 170), clip=shape)
    pen.fill(Ellipse(x0 + w * 0.62, y0 + h * 0.22, w * 0.06, h * 0.05), (255, 255, 255, 150), clip=shape)


def puff(pen, cx, cy, r, colour=SMOKE, outline=1.0):
    """A cloud of overlapping balls, for smoke, dust and steam."""
    balls = [(0, 0, 1.0), (-0.62, 0.22, 0.7), (0.6, 0.25, 0.72), (-0.25, -0.45, 0.66), (0.32, -0.38, 0.6)]
    shape = Union(*(Ellipse(cx + dx * r, cy + dy * r, r * s * 0.62) for dx, dy, s in balls))
    pen.lit(shape, colour, outline=outline, shine=0.45, shade=0.25, edge=max(0.8, r * 0.12))


def flame(pen, cx, top, w, h, flicker=0.0):
    """A jet flame hanging down from (cx, top): orange, then yellow, then a white core."""
    def tongue(sc, sw):
        hw = w * sw / 2
        hh = h * sc
        wob = flicker * w * 0.12
        return Poly([(cx - hw, top), (cx + hw, top), (cx + hw * 0.8 + wob, top + hh * 0.45),
                     (cx + wob * 0.5, top + hh), (cx - hw * 0.8 + wob, top + hh * 0.45)])
    pen.fill(tongue(1.0, 1.0).grown(1), (200, 60, 20, 200))
    pen.fill(tongue(1.0, 1.0), FIRE)
    pen.fill(tongue(0.72, 0.66), HAZARD_YELLOW)
    pen.fill(tongue(0.42, 0.34), (255, 250, 220))


def stone(pen, cx, cy, r, seed, colour=ROCK, outline=1.0):
    """An irregular rock: a polygon whose corners wander by a fixed pattern of the seed."""
    pts = []
    n = 7
    for i in range(n):
        wobble = 0.72 + 0.28 * ((seed * 37 + i * 53) % 11) / 10
        a = math.radians(360 * i / n + seed * 23)
        pts.append((cx + r * wobble * math.cos(a), cy + r * wobble * 0.85 * math.sin(a)))
    pen.lit(Poly(pts), colour, outline=outline, shine=0.35, shade=0.3, edge=max(0.7, r * 0.18))


def coin_face(pen, cx, cy, r, outline=1.0, edge_on=0.0):
    """A gold coin; edge_on from 0 (face on) to 1 (seen from the side) squeezes it."""
    rx = r * (1 - 0.82 * edge_on)
    rim = Ellipse(cx, cy, rx, r)
    pen.lit(rim, GOLD, outline=outline, shine=0.55, shade=0.3, edge=max(0.6, r * 0.12))
    if edge_on < 0.7:
        inner = Ellipse(cx, cy, rx * 0.66, r * 0.66)
        pen.fill(inner, GOLD_DARK)
        pen.fill(inner, lighter(GOLD, 0.2), cut=inner.moved(-r * 0.08, -r * 0.1))
        pen.fill(star(cx, cy, r * 0.4 * (1 - edge_on), r * 0.18 * (1 - edge_on)).moved(0, 0), lighter(GOLD, 0.55))


GEM_HUES = [(64, 220, 120), (70, 140, 250), (230, 60, 80), (170, 90, 230), (250, 190, 60), (90, 230, 220)]


def gem(pen, cx, cy, r, hue, outline=1.0):
    """A cut gem: an octagon with a lighter table and facet lines."""
    body = regular(cx, cy, r, 6, turn=0, squash=0.86)
    pen.ink(body, outline)
    pen.fill(body, Vertical([(cy - r, lighter(hue, 0.45)), (cy + r, darker(hue, 0.35))]))
    table = regular(cx - r * 0.08, cy - r * 0.1, r * 0.48, 6, turn=0, squash=0.86)
    pen.fill(table, lighter(hue, 0.55))
    pen.fill(Ellipse(cx - r * 0.3, cy - r * 0.35, r * 0.16, r * 0.1, -30), (255, 255, 255, 220))


def sparkle(pen, cx, cy, r, colour=(255, 250, 210)):
    pen.glow(cx, cy, r, colour, 0.8)
    pen.fill(star(cx, cy, r * 0.95, r * 0.18, 4, turn=0), colour)
    pen.fill(Ellipse(cx, cy, r * 0.2), (255, 255, 255))


def ring_arc(cx, cy, r, width, start, end, steps=None):
    """A thick arc as one polygon (degrees, clockwise on screen from the right)."""
    n = steps or max(6, int(abs(end - start) / 6))
    outer = [(cx + (r + width / 2) * math.cos(math.radians(start + (end - start) * i / n)),
              cy + (r + width / 2) * math.sin(math.radians(start + (end - start) * i / n))) for i in range(n + 1)]
    inner = [(cx + (r - width / 2) * math.cos(math.radians(start + (end - start) * i / n)),
              cy + (r - width / 2) * math.sin(math.radians(start + (end - start) * i / n))) for i in range(n, -1, -1)]
    return Poly(outer + inner)


__all__ = [n for n in dir() if not n.startswith("_")] + ["mix", "lighter", "darker", "Ellipse", "Line", "Poly",
                                                          "RoundRect", "Union", "Vertical", "Radial", "Solid",
                                                          "regular", "star"]
