#!/usr/bin/env python3
"""Writes the engine demo's small pictures into assets/demo/ (plain PNGs drawn from code)."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "demo")


def png(path, w, h, pixel):
    rows = b""
    for y in range(h):
        rows += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def ball(x, y):
    d = math.hypot(x - 23.5, y - 23.5)
    if d > 23:
        return (0, 0, 0, 0)
    shade = int(255 - d * 3)
    return (255, max(80, shade - 60), 40, 255)


def box(x, y):
    edge = x < 4 or y < 4 or x > 59 or y > 59
    return (20, 90, 90, 255) if edge else (60, 200, 190, 255)


def button(color):
    def px(x, y):
        r = 16
        cx = min(max(x, r), 199 - r)
        cy = min(max(y, r), 63 - r)
        if math.hypot(x - cx, y - cy) > r:
            return (0, 0, 0, 0)
        top = y < 30
        c = color if top else tuple(int(v * 0.8) for v in color)
        return (*c, 255)
    return px


# Seven segments: a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle.
SEGMENTS = {"0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc",
            "5": "afgcd", "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg"}


def digits(x, y):
    cell, lx, ly = x // 24, x % 24, y
    on = SEGMENTS[str(cell)]
    hit = (("a" in on and 3 <= ly <= 5 and 5 <= lx <= 18) or
           ("d" in on and 26 <= ly <= 28 and 5 <= lx <= 18) or
           ("g" in on and 15 <= ly <= 17 and 5 <= lx <= 18) or
           ("f" in on and 4 <= lx <= 6 and 4 <= ly <= 16) or
           ("e" in on and 4 <= lx <= 6 and 16 <= ly <= 28) or
           ("b" in on and 17 <= lx <= 19 and 4 <= ly <= 16) or
           ("c" in on and 17 <= lx <= 19 and 16 <= ly <= 28))
    return (255, 230, 90, 255) if hit else (0, 0, 0, 0)


def ring(x, y):
    d = math.hypot(x - 47.5, y - 47.5)
    return (120, 220, 255, 255) if 34 <= d <= 46 else (0, 0, 0, 0)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "ball.png"), 48, 48, ball)
    png(os.path.join(OUT, "box.png"), 64, 64, box)
    png(os.path.join(OUT, "button.png"), 200, 64, button((70, 110, 230)))
    png(os.path.join(OUT, "button_pressed.png"), 200, 64, button((40, 70, 170)))
    png(os.path.join(OUT, "digits.png"), 240, 32, digits)
    png(os.path.join(OUT, "ring.png"), 96, 96, ring)
