#!/usr/bin/env python3
"""Draws the gallery's list icons (about, mute, open, cut, trim) as 32x32 PNGs, and as
64x64 ones for screens of two device pixels per pixel ("name@2x.png").

Standard library only: each picture is a stack of layers, a colour and a shape given as an
"is this point inside" function on a 32x32 grid, each device pixel sampled 4x4 for smooth
edges. Run it in this folder to redraw them.
"""
import struct
import zlib

SIZE = 32
SAMPLES = 4


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: abs(((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - r) <= width / 2


def rect(left, top, right, bottom):
    return lambda x, y: left <= x <= right and top <= y <= bottom


def capsule(ax, ay, bx, by, r):
    """A stroke from a to b with round ends, r wide on each side."""
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= r * r
    return inside


def polygon(*points):
    """A convex polygon, its points in clockwise order (y grows downwards)."""
    def inside(x, y):
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (bx - ax) * (y - ay) - (by - ay) * (x - ax) < 0:
                return False
        return True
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


def draw(layers, scale):
    """The layers, bottom first, over a transparent ground, at `scale` device pixels per unit."""
    rows = []
    for py in range(SIZE * scale):
        row = bytearray([0])  # PNG filter: none
        for px in range(SIZE * scale):
            rgb, alpha = [0.0, 0.0, 0.0], 0.0
            for colour, shape in layers:
                a = coverage(shape, px, py, scale)
                if a == 0:
                    continue
                # "Over", on colours not premultiplied.
                out = a + alpha * (1 - a)
                rgb = [(c * a + r * alpha * (1 - a)) / out for c, r in zip(colour, rgb)]
                alpha = out
            row += bytes([round(c) for c in rgb] + [round(255 * alpha)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels, scale):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", SIZE * scale, SIZE * scale, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9))
            + chunk(b"IEND", b""))


BLUE = (0x02, 0x88, 0xd1)
SLATE = (0x37, 0x47, 0x4f)
RED = (0xd3, 0x2f, 0x2f)
WHITE = (0xff, 0xff, 0xff)
AMBER = (0xf9, 0xa8, 0x25)
DARK_AMBER = (0xd9, 0x92, 0x20)

HOLES = [rect(x, y, x + 2, y + 2) for x in (7, 11, 15, 19, 23) for y in (11, 19)]

ICONS = {
    "about.png": [
        (BLUE, circle(16, 16, 13)),
        (WHITE, union(circle(16, 10.5, 2.2), capsule(16, 15, 16, 23, 1.8))),
    ],
    "audio/mute.png": [
        (SLATE, union(rect(4, 12, 17, 20), polygon((10, 12), (17, 6), (17, 26), (10, 20)))),
        (RED, union(capsule(21, 12, 28, 20, 1.6), capsule(28, 12, 21, 20, 1.6))),
    ],
    "file/open.png": [
        (DARK_AMBER, union(rect(3, 7, 15, 11), rect(3, 10, 29, 26))),
        (AMBER, polygon((7, 14), (30, 14), (27, 26), (3, 26))),
    ],
    "video/cut.png": [
        (BLUE, union(capsule(9, 4, 21, 21, 1.5), capsule(23, 4, 11, 21, 1.5))),
        (SLATE, union(ring(9.5, 25, 4, 2), ring(22.5, 25, 4, 2))),
    ],
    "video/trim.png": [
        (SLATE, rect(4, 9, 28, 23)),
        (WHITE, union(*HOLES)),
        (BLUE, union(rect(5, 3, 8, 29), rect(5, 3, 11, 5.5), rect(5, 26.5, 11, 29),
                     rect(24, 3, 27, 29), rect(21, 3, 27, 5.5), rect(21, 26.5, 27, 29))),
    ],
}

if __name__ == "__main__":
    for name, layers in ICONS.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            with open(name.replace(".png", suffix + ".png"), "wb") as out:
                out.write(png(draw(layers, scale), scale))
