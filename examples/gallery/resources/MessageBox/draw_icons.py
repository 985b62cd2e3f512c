#!/usr/bin/env python3
"""Draws the gallery's message-box icons (info, error, question) as 48x48 PNGs, and as
96x96 ones for screens of two device pixels per pixel ("name@2x.png").

Standard library only: each picture is a set of shapes given as "is this point inside"
functions on a 48x48 grid, sampled 4x4 per pixel for smooth edges. Run it in this folder
to redraw them.
"""
import math
import struct
import zlib

SIZE = 48
SAMPLES = 4


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def capsule(ax, ay, bx, by, r):
    """A stroke from a to b with round ends, r wide on each side."""
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= r * r
    return inside


def arc(cx, cy, radius, r, start, end):
    """A stroke along a circle from angle start to end (degrees, clockwise from 3 o'clock)."""
    def inside(x, y):
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        within = start <= angle <= end if start <= end else angle >= start or angle <= end
        return within and abs(math.hypot(x - cx, y - cy) - radius) <= r
    return inside


def union(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def coverage(shape, px, py, scale):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if shape((px + (sx + 0.5) / SAMPLES) / scale, (py + (sy + 0.5) / SAMPLES) / scale):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def draw(background, glyph, scale):
    """The picture at `scale` device pixels per grid unit."""
    disc = circle(24, 24, 22)
    rows = []
    for py in range(SIZE * scale):
        row = bytearray([0])  # PNG filter: none
        for px in range(SIZE * scale):
            alpha = coverage(disc, px, py, scale)
            white = coverage(glyph, px, py, scale)
            rgb = [round(c * (1 - white) + 255 * white) for c in background]
            row += bytes(rgb + [round(255 * alpha)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels, scale):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", SIZE * scale, SIZE * scale, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9))
            + chunk(b"IEND", b""))


ICONS = {
    "info_icon.png": ((0x02, 0x88, 0xd1), union(circle(24, 13.5, 3.4), capsule(24, 21, 24, 35, 3))),
    "error_icon.png": ((0xd3, 0x2f, 0x2f), union(capsule(16, 16, 32, 32, 3.2), capsule(32, 16, 16, 32, 3.2))),
    "question_icon.png": ((0x43, 0xa0, 0x47),
                          union(arc(24, 18, 7, 2.8, 170, 70), capsule(26.4, 24.6, 24, 28, 2.8),
                                capsule(24, 28, 24, 30, 2.8), circle(24, 36.5, 3.1))),
}

if __name__ == "__main__":
    for name, (background, glyph) in ICONS.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            with open(name.replace(".png", suffix + ".png"), "wb") as out:
                out.write(png(draw(background, glyph, scale), scale))
