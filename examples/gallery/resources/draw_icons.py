#!/usr/bin/env python3
"""Draws the gallery's icons as PNGs, each also at twice the pixels for screens of two
device pixels per pixel ("name@2x.png"): the message-box icons the alert box takes from its
host (MessageBox/, 48x48) and the icons of the Behaviours page's list (icons/, 32x32).

Standard library only: each picture is a stack of layers, a colour and a shape given as an
"is this point inside" function on the picture's own grid, each device pixel sampled 4x4
for smooth edges. Run it in this folder to redraw them.
"""
import math
import struct
import zlib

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


def draw(size, layers, scale):
    """The layers, bottom first, over a transparent ground, at `scale` device pixels per unit."""
    rows = []
    for py in range(size * scale):
        row = bytearray([0])  # PNG filter: none
        for px in range(size * scale):
            # Where nothing is drawn, the bottom layer's colour, fully transparent.
            rgb, alpha = list(layers[0][0]), 0.0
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


def png(pixels, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9))
            + chunk(b"IEND", b""))


BLUE = (0x02, 0x88, 0xd1)
SLATE = (0x37, 0x47, 0x4f)
RED = (0xd3, 0x2f, 0x2f)
WHITE = (0xff, 0xff, 0xff)
AMBER = (0xf9, 0xa8, 0x25)
DARK_AMBER = (0xd9, 0x92, 0x20)

HOLES = [rect(x, y, x + 2, y + 2) for x in (7, 11, 15, 19, 23) for y in (11, 19)]

LIST_ICONS = {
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


def message_box_icon(background, glyph):
    return [(background, circle(24, 24, 22)), (WHITE, glyph)]


MESSAGE_BOX_ICONS = {
    "info_icon.png": ((0x02, 0x88, 0xd1), union(circle(24, 13.5, 3.4), capsule(24, 21, 24, 35, 3))),
    "error_icon.png": ((0xd3, 0x2f, 0x2f), union(capsule(16, 16, 32, 32, 3.2), capsule(32, 16, 16, 32, 3.2))),
    "question_icon.png": ((0x43, 0xa0, 0x47),
                          union(arc(24, 18, 7, 2.8, 170, 70), capsule(26.4, 24.6, 24, 28, 2.8),
                                capsule(24, 28, 24, 30, 2.8), circle(24, 36.5, 3.1))),
}


if __name__ == "__main__":
    sets = [(48, "MessageBox/", {name: message_box_icon(*icon) for name, icon in MESSAGE_BOX_ICONS.items()}),
            (32, "icons/", LIST_ICONS)]
    for size, folder, icons in sets:
        for name, layers in icons.items():
            for scale, suffix in ((1, ""), (2, "@2x")):
                with open(folder + name.replace(".png", suffix + ".png"), "wb") as out:
                    out.write(png(draw(size, layers, scale), size * scale))
