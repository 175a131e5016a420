"""Canvas: the small anti-aliased painter the animation tool draws its part pictures with.

Pure Python so that the tool needs nothing beyond the interpreter. Shapes are polygons filled by
scanlines (four sub-rows a pixel, exact coverage along each row), composited source-over into
premultiplied floats. Coordinates are picture pixels, y down, (0, 0) the top-left corner.

Every shape knows how to grow by a distance, which is how outlines are made: the grown shape in
the outline colour, then the shape itself over it. Growing instead of stroking keeps an outline
the same width on every side and costs one more fill.
"""
import math
import struct
import zlib

SUBROWS = 4


def mix(a, b, f):
    """Colour a to colour b (3 or 4 channels) by f, 0..1."""
    return tuple(x + (y - x) * f for x, y in zip(a, b))


def lighter(c, f):
    return mix(c[:3], (255, 255, 255), f) + tuple(c[3:])


def darker(c, f):
    return mix(c[:3], (0, 0, 0), f) + tuple(c[3:])


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


# --- paints ---------------------------------------------------------------------------------

class Solid:
    def __init__(self, rgba):
        self.rgba = tuple(rgba) + (255,) * (4 - len(rgba))
        self.per_row = True

    def row(self, y):
        return self.rgba

    def scaled(self, k):
        return self


class Vertical:
    """A gradient by height: stops are (y, colour) in picture pixels, sorted by y."""

    def __init__(self, stops):
        self.stops = [(y, tuple(c) + (255,) * (4 - len(c))) for y, c in stops]
        self.per_row = True

    def row(self, y):
        stops = self.stops
        if y <= stops[0][0]:
            return stops[0][1]
        for (y0, c0), (y1, c1) in zip(stops, stops[1:]):
            if y <= y1:
                return mix(c0, c1, (y - y0) / (y1 - y0) if y1 > y0 else 1)
        return stops[-1][1]

    def scaled(self, k):
        return Vertical([(y * k, c) for y, c in self.stops])


class Radial:
    """Colour by distance from a centre: stops are (radius, colour)."""

    def __init__(self, cx, cy, stops, squash=1.0):
        self.cx, self.cy, self.squash = cx, cy, squash
        self.ramp = Vertical(stops)
        self.per_row = False

    def at(self, x, y):
        return self.ramp.row(math.hypot(x - self.cx, (y - self.cy) * self.squash))

    def scaled(self, k):
        return Radial(self.cx * k, self.cy * k, [(r * k, c) for r, c in self.ramp.stops], self.squash)


class Along:
    """Colour along a direction (dx, dy) from a point: stops are (distance, colour)."""

    def __init__(self, x0, y0, dx, dy, stops):
        n = math.hypot(dx, dy) or 1
        self.x0, self.y0, self.dx, self.dy = x0, y0, dx / n, dy / n
        self.ramp = Vertical(stops)
        self.per_row = False

    def at(self, x, y):
        return self.ramp.row((x - self.x0) * self.dx + (y - self.y0) * self.dy)

    def scaled(self, k):
        return Along(self.x0 * k, self.y0 * k, self.dx, self.dy, [(d * k, c) for d, c in self.ramp.stops])


def paint_of(p):
    if isinstance(p, (tuple, list)):
        return Solid(p)
    return p


# --- shapes ---------------------------------------------------------------------------------

def _segments(r, scale):
    return max(12, min(72, int(2 * math.pi * r * scale / 4)))


class Shape:
    def polys(self):
        raise NotImplementedError

    def grown(self, d):
        raise NotImplementedError

    def moved(self, dx, dy):
        return Poly([[(x + dx, y + dy) for x, y in p] for p in self.polys()])

    def scaled(self, k):
        return Poly([[(x * k, y * k) for x, y in p] for p in self.polys()])

    def bounds(self):
        pts = [p for ring in self.polys() for p in ring]
        return (min(x for x, _ in pts), min(y for _, y in pts), max(x for x, _ in pts), max(y for _, y in pts))


class Poly(Shape):
    """One or more closed polygons; several polygons fill by the non-zero rule."""

    def __init__(self, points):
        if points and isinstance(points[0][0], (int, float)):
            points = [points]
        self.rings = [list(p) for p in points]

    def polys(self):
        return self.rings

    def grown(self, d):
        return Poly([_offset(ring, d) for ring in self.rings])


def _area(ring):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(ring, ring[1:] + ring[:1])) / 2


def _offset(ring, d):
    """The ring moved outwards by d, corners mitred (and the mitre capped at 3 d)."""
    if d == 0 or len(ring) < 3:
        return list(ring)
    # In y-down pixels a positive area runs clockwise on screen: outward is the left normal.
    sign = 1 if _area(ring) > 0 else -1
    out = []
    n = len(ring)
    for i in range(n):
        px, py = ring[i - 1]
        x, y = ring[i]
        nx_, ny_ = ring[(i + 1) % n]
        e1 = (x - px, y - py)
        e2 = (nx_ - x, ny_ - y)
        l1 = math.hypot(*e1) or 1
        l2 = math.hypot(*e2) or 1
        n1 = (e1[1] / l1 * sign, -e1[0] / l1 * sign)
        n2 = (e2[1] / l2 * sign, -e2[0] / l2 * sign)
        mx, my = n1[0] + n2[0], n1[1] + n2[1]
        ml = math.hypot(mx, my)
        if ml < 1e-6:
            mx, my, ml = n1[0], n1[1], 1
        mx, my = mx / ml, my / ml
        cos_half = max(mx * n1[0] + my * n1[1], 1 / 3)
        k = d / cos_half
        out.append((x + mx * k, y + my * k))
    return out


class Ellipse(Shape):
    def __init__(self, cx, cy, rx, ry=None, turn=0.0, start=0.0, end=360.0):
        self.cx, self.cy, self.rx = cx, cy, rx
        self.ry = rx if ry is None else ry
        self.turn, self.start, self.end = turn, start, end

    def polys(self):
        n = _segments(max(self.rx, self.ry), (self.end - self.start) / 360)
        ct, st = math.cos(math.radians(self.turn)), math.sin(math.radians(self.turn))
        pts = []
        whole = self.end - self.start >= 360
        count = n if whole else n + 1
        for i in range(count):
            a = math.radians(self.start + (self.end - self.start) * i / n)
            x, y = self.rx * math.cos(a), self.ry * math.sin(a)
            pts.append((self.cx + x * ct - y * st, self.cy + x * st + y * ct))
        if not whole:
            pts.append((self.cx, self.cy))
        return [pts]

    def grown(self, d):
        if self.end - self.start < 360:
            return Poly(self.polys()).grown(d)
        return Ellipse(self.cx, self.cy, self.rx + d, self.ry + d, self.turn)

    def scaled(self, k):
        return Ellipse(self.cx * k, self.cy * k, self.rx * k, self.ry * k, self.turn, self.start, self.end)


class RoundRect(Shape):
    """x, y: top-left corner; r: corner radius (or a tuple: top-left, top-right, bottom-right, bottom-left)."""

    def __init__(self, x, y, w, h, r=0.0):
        self.x, self.y, self.w, self.h = x, y, w, h
        self.r = tuple(r) if isinstance(r, (tuple, list)) else (r, r, r, r)

    def polys(self):
        x, y, w, h = self.x, self.y, self.w, self.h
        lim = min(w, h) / 2
        tl, tr, br, bl = (max(0.0, min(r, lim)) for r in self.r)
        pts = []

        def arc(cx, cy, r, a0):
            if r <= 0:
                pts.append((cx, cy))
                return
            n = max(3, _segments(r, 0.25))
            for i in range(n + 1):
                a = math.radians(a0 + 90 * i / n)
                pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))

        arc(x + tl, y + tl, tl, 180)
        arc(x + w - tr, y + tr, tr, 270)
        arc(x + w - br, y + h - br, br, 0)
        arc(x + bl, y + h - bl, bl, 90)
        return [pts]

    def grown(self, d):
        return RoundRect(self.x - d, self.y - d, self.w + 2 * d, self.h + 2 * d, tuple(r + d if r > 0 else 0 for r in self.r)
                         if d > 0 else self.r)

    def scaled(self, k):
        return RoundRect(self.x * k, self.y * k, self.w * k, self.h * k, tuple(r * k for r in self.r))


class Line(Shape):
    """A thick polyline with round ends and joints."""

    def __init__(self, points, width):
        self.points, self.width = list(points), width

    def polys(self):
        r = self.width / 2
        rings = []
        for (x0, y0), (x1, y1) in zip(self.points, self.points[1:]):
            dx, dy = x1 - x0, y1 - y0
            n = math.hypot(dx, dy) or 1
            nx, ny = -dy / n * r, dx / n * r
            rings.append(_clockwise([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]))
        for x, y in self.points:
            rings += Ellipse(x, y, r).polys()
        return rings

    def grown(self, d):
        return Line(self.points, self.width + 2 * d)

    def scaled(self, k):
        return Line([(x * k, y * k) for x, y in self.points], self.width * k)


def _clockwise(ring):
    return ring if _area(ring) > 0 else ring[::-1]


class Union(Shape):
    def __init__(self, *shapes):
        self.shapes = shapes

    def polys(self):
        rings = []
        for s in self.shapes:
            rings += [_clockwise(r) for r in s.polys()]
        return rings

    def grown(self, d):
        return Union(*(s.grown(d) for s in self.shapes))

    def scaled(self, k):
        return Union(*(s.scaled(k) for s in self.shapes))


def star(cx, cy, r_out, r_in, points=5, turn=-90.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(turn + 180 * i / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return Poly(pts)


def regular(cx, cy, r, sides, turn=-90.0, squash=1.0):
    return Poly([(cx + r * math.cos(math.radians(turn + 360 * i / sides)),
                  cy + r * squash * math.sin(math.radians(turn + 360 * i / sides))) for i in range(sides)])


# --- the canvas -----------------------------------------------------------------------------

def _aligned(row, x0, n):
    """Another coverage row's values for the n columns from x0 (0 where it has none)."""
    start, values = row
    lead = start - x0
    if lead >= 0:
        out = [0.0] * min(lead, n) + values[:max(0, n - lead)]
    else:
        out = values[-lead:-lead + n]
    return out + [0.0] * (n - len(out))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = int(w), int(h)
        self.px = [0.0] * (4 * self.w * self.h)

    def fill(self, shape, paint, opacity=1.0, clip=None, cut=None):
        """Fills a shape; of it, `clip` (a shape) keeps only what lies inside, `cut` takes away what does."""
        paint = paint_of(paint)
        cover = self._coverage(shape.polys())
        if clip is not None:
            keep = self._coverage(clip.polys())
            cover = {y: (x0, [a * (b if b < 1.0 else 1.0) for a, b in zip(row, _aligned(keep[y], x0, len(row)))])
                     for y, (x0, row) in cover.items() if y in keep}
        if cut is not None:
            gone = self._coverage(cut.polys())
            cover = {y: (x0, [a * (1 - b if b < 1.0 else 0.0) for a, b in zip(row, _aligned(gone[y], x0, len(row)))])
                     if y in gone else (x0, row) for y, (x0, row) in cover.items()}
        self._composite(cover, paint, opacity)

    def draw(self, shape, paint, outline=2.0, ink=(13, 19, 34), opacity=1.0, clip=None):
        """The shape with an outline of the given width around it (none when 0)."""
        if outline > 0:
            self.fill(shape.grown(outline), ink, opacity, clip=clip.grown(outline) if clip is not None else None)
        self.fill(shape, paint, opacity, clip=clip)

    def _coverage(self, rings):
        """{row: (first column, [coverage per pixel from it])} for the rows the rings touch
        (non-zero rule). Spans go into a difference row, so a wide span costs no more than a
        narrow one."""
        edges = []
        left, right = float("inf"), float("-inf")
        for ring in rings:
            n = len(ring)
            for i in range(n):
                x0, y0 = ring[i]
                x1, y1 = ring[(i + 1) % n]
                left, right = min(left, x0), max(right, x0)
                if y0 == y1:
                    continue
                winding = 1
                if y0 > y1:
                    x0, y0, x1, y1, winding = x1, y1, x0, y0, -1
                edges.append((y0, y1, x0, (x1 - x0) / (y1 - y0), winding))
        out = {}
        if not edges:
            return out
        edges.sort()
        col0 = max(0, int(math.floor(left)))
        col1 = min(self.w, int(math.ceil(right)) + 1)
        if col1 <= col0:
            return out
        width = col1 - col0
        step = 1.0 / SUBROWS
        top = max(0, int(math.floor(edges[0][0])))
        bottom = min(self.h, int(math.ceil(max(e[1] for e in edges))))
        active, nxt = [], 0
        for py in range(top, bottom):
            while nxt < len(edges) and edges[nxt][0] < py + 1:
                active.append(edges[nxt])
                nxt += 1
            active = [e for e in active if e[1] > py]
            if not active:
                continue
            diff = None
            for s in range(SUBROWS):
                sy = py + (s + 0.5) * step
                xs = sorted((e[2] + (sy - e[0]) * e[3], e[4]) for e in active if e[0] <= sy < e[1])
                wind = 0
                start = 0.0
                for x, d in xs:
                    before = wind
                    wind += d
                    if before == 0 and wind != 0:
                        start = x
                    elif before != 0 and wind == 0:
                        a, b = max(start, col0) - col0, min(x, col1) - col0
                        if b <= a:
                            continue
                        if diff is None:
                            diff = [0.0] * (width + 2)
                        ia, ib = int(a), int(b)
                        if ia == ib:
                            v = (b - a) * step
                            diff[ia] += v
                            diff[ia + 1] -= v
                            continue
                        v = (ia + 1 - a) * step
                        diff[ia] += v
                        diff[ia + 1] -= v
                        diff[ia + 1] += step
                        diff[ib] -= step
                        v = (b - ib) * step
                        diff[ib] += v
                        diff[ib + 1] -= v
            if diff is not None:
                row, acc = [0.0] * width, 0.0
                for i in range(width):
                    acc += diff[i]
                    row[i] = acc
                out[py] = (col0, row)
        return out

    def _composite(self, cover, paint, opacity):
        px = self.px
        w = self.w
        per_row = paint.per_row
        for y, (x0, row) in cover.items():
            if per_row:
                r, g, b, a = paint.row(y + 0.5)
                r, g, b, k = r / 255.0, g / 255.0, b / 255.0, a / 255.0 * opacity
            base = 4 * (y * w + x0)
            for i, c in enumerate(row):
                if c <= 1e-6:
                    continue
                if not per_row:
                    r, g, b, a = paint.at(x0 + i + 0.5, y + 0.5)
                    r, g, b, k = r / 255.0, g / 255.0, b / 255.0, a / 255.0 * opacity
                sa = (c if c < 1.0 else 1.0) * k
                if sa <= 0:
                    continue
                j = base + 4 * i
                keep = 1 - sa
                px[j] = r * sa + px[j] * keep
                px[j + 1] = g * sa + px[j + 1] * keep
                px[j + 2] = b * sa + px[j + 2] * keep
                px[j + 3] = sa + px[j + 3] * keep

    def glow(self, cx, cy, radius, rgb, strength=1.0):
        """A soft round light that fades to nothing at `radius`."""
        c = tuple(rgb[:3])
        self.fill(Ellipse(cx, cy, radius), Radial(cx, cy, [(0, c + (int(255 * strength),)), (radius * 0.45, c + (int(110 * strength),)),
                                                           (radius, c + (0,))]))

    def rgba_rows(self):
        """The picture as rows of straight (not premultiplied) 8-bit RGBA."""
        px = self.px
        rows = []
        for y in range(self.h):
            row = bytearray(4 * self.w)
            base = 4 * y * self.w
            for x in range(self.w):
                i = base + 4 * x
                a = px[i + 3]
                if a <= 1 / 512:
                    continue
                inv = 1 / a
                o = 4 * x
                row[o] = min(255, int(px[i] * inv * 255 + 0.5))
                row[o + 1] = min(255, int(px[i + 1] * inv * 255 + 0.5))
                row[o + 2] = min(255, int(px[i + 2] * inv * 255 + 0.5))
                row[o + 3] = min(255, int(a * 255 + 0.5))
            rows.append(bytes(row))
        return rows


def png_from_rows(w, h, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def png_rows(data):
    """(width, height, rows of RGBA bytes) of a PNG this module wrote (8-bit RGBA, no filter)."""
    chunks, at = [], 8
    while at + 8 <= len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        chunks.append((data[at + 4:at + 8], data[at + 8:at + 8 + length]))
        at += 12 + length
    header = b"".join(body for kind, body in chunks if kind == b"IHDR")
    w, h = struct.unpack(">II", header[:8])
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = 4 * w + 1
    return w, h, [raw[y * stride + 1:(y + 1) * stride] for y in range(h)]


def pack(pictures, width=1024, pad=2):
    """Shelf-packs [(name, canvas)] into one picture: (png bytes, {name: [x, y, w, h]})."""
    order = sorted(pictures, key=lambda p: (-p[1].h, p[0]))
    width = max([width] + [c.w + 2 * pad for _, c in order])
    places, x, y, shelf = {}, pad, pad, 0
    for name, c in order:
        if x + c.w + pad > width:
            x, y, shelf = pad, y + shelf + pad, 0
        places[name] = (x, y)
        x += c.w + pad
        shelf = max(shelf, c.h)
    height = y + shelf + pad
    rows = [bytearray(4 * width) for _ in range(height)]
    for name, c in order:
        px, py = places[name]
        for dy, r in enumerate(c.rgba_rows()):
            rows[py + dy][4 * px:4 * px + len(r)] = r
    rects = {name: [places[name][0], places[name][1], c.w, c.h] for name, c in pictures}
    return png_from_rows(width, height, [bytes(r) for r in rows]), rects
