#!/usr/bin/env python3
"""Draws the front end's button pictures into assets/sprites/frontend/:
the mode buttons (open and locked), the level buttons of each mode, the
lock and skip pictures of the level list, and the success screen's
promotional banners. Plain shapes in the game's colours, so the screens
read well until the interface art replaces them.

    python3 tools/sprites/make_front_end_sprites.py

Deterministic: running it again writes the same bytes.
"""
import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "sprites", "frontend")


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def blend(self, x, y, rgb, a):
        if not (0 <= x < self.w and 0 <= y < self.h) or a <= 0:
            return
        r0, g0, b0, a0 = self.px[y][x]
        a = min(1.0, a)
        out_a = a + a0 / 255.0 * (1 - a)
        if out_a <= 0:
            return
        mix = lambda c, c0: int(round((c * a + c0 * (a0 / 255.0) * (1 - a)) / out_a))
        self.px[y][x] = (mix(rgb[0], r0), mix(rgb[1], g0), mix(rgb[2], b0), int(round(out_a * 255)))

    def shape(self, inside, rgb, alpha=1.0):
        """inside(x, y) -> signed distance (negative inside); edges are smoothed over one pixel."""
        for y in range(self.h):
            for x in range(self.w):
                d = inside(x + 0.5, y + 0.5)
                if d < 0.5:
                    self.blend(x, y, rgb, alpha * min(1.0, 0.5 - d))

    def png(self, path):
        raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in self.px)
        chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
        data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def rounded_rect(x0, y0, x1, y1, r):
    def d(x, y):
        qx = max(x0 + r - x, x - (x1 - r), 0)
        qy = max(y0 + r - y, y - (y1 - r), 0)
        if qx > 0 or qy > 0:
            return math.hypot(qx, qy) - r
        return max(x0 - x, x - x1, y0 - y, y - y1)
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def triangle(p0, p1, p2):
    def d(x, y):
        def side(a, b):
            ex, ey = b[0] - a[0], b[1] - a[1]
            length = math.hypot(ex, ey)
            return ((x - a[0]) * ey - (y - a[1]) * ex) / length
        return max(side(p0, p1), side(p1, p2), side(p2, p0))
    return d


def union_top_half(shape, cy):
    return lambda x, y: shape(x, y) if y <= cy else 1e9


def tile(size, fill, border, shine=True):
    c = Canvas(size, size)
    c.shape(rounded_rect(4, 4, size - 4, size - 4, size * 0.16), hex_rgb(border))
    c.shape(rounded_rect(12, 12, size - 12, size - 12, size * 0.12), hex_rgb(fill))
    if shine:
        c.shape(rounded_rect(20, 18, size - 20, size * 0.42, size * 0.1), (255, 255, 255), 0.12)
    return c


def padlock(c, cx, cy, s, colour="#f4f1e8"):
    rgb = hex_rgb(colour)
    c.shape(union_top_half(ring(cx, cy - s * 0.15, s * 0.28, s * 0.12), cy - s * 0.15), rgb)
    c.shape(lambda x, y: max(abs(x - (cx - s * 0.28)) - s * 0.06, y - cy, cy - s * 0.15 - y), rgb)
    c.shape(lambda x, y: max(abs(x - (cx + s * 0.28)) - s * 0.06, y - cy, cy - s * 0.15 - y), rgb)
    c.shape(rounded_rect(cx - s * 0.42, cy - s * 0.02, cx + s * 0.42, cy + s * 0.55, s * 0.08), rgb)
    c.shape(circle(cx, cy + s * 0.22, s * 0.08), (60, 60, 70))


def play_badge(c, cx, cy, r):
    c.shape(circle(cx, cy, r), hex_rgb("#f4f1e8"))
    c.shape(triangle((cx - r * 0.35, cy - r * 0.5), (cx + r * 0.55, cy), (cx - r * 0.35, cy + r * 0.5)), hex_rgb("#e0563b"))


def badge_star(c, cx, cy, r, colour):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    for i in range(5):
        c.shape(triangle((cx, cy), pts[2 * i], pts[(2 * i + 1) % 10]), hex_rgb(colour))
        c.shape(triangle((cx, cy), pts[(2 * i + 1) % 10], pts[(2 * i + 2) % 10]), hex_rgb(colour))


def house(c, cx, cy, s, colour):
    c.shape(triangle((cx - s * 0.6, cy - s * 0.05), (cx, cy - s * 0.6), (cx + s * 0.6, cy - s * 0.05)), hex_rgb(colour))
    c.shape(rounded_rect(cx - s * 0.42, cy - s * 0.1, cx + s * 0.42, cy + s * 0.5, 4), hex_rgb(colour))


def main():
    size = 256
    # Mode buttons: a badge for police mode, a house for family mode, and their locked looks.
    police = tile(size, "#2d6cdf", "#16387a")
    badge_star(police, size / 2, size * 0.5, size * 0.3, "#f2b134")
    police.png(os.path.join(OUT, "mode_police.png"))
    family = tile(size, "#3f9f5a", "#1f5a30")
    house(family, size / 2, size * 0.52, size * 0.5, "#f4f1e8")
    family.png(os.path.join(OUT, "mode_family.png"))
    for name in ("mode_police_locked", "mode_family_locked"):
        locked = tile(size, "#5d6270", "#33363f")
        padlock(locked, size / 2, size * 0.45, size * 0.5)
        locked.png(os.path.join(OUT, name + ".png"))
    # Level buttons: one plain tile per mode (the number is the button's label).
    tile(size, "#2d6cdf", "#16387a").png(os.path.join(OUT, "level_police.png"))
    tile(size, "#3f9f5a", "#1f5a30").png(os.path.join(OUT, "level_family.png"))
    lock = tile(size, "#5d6270", "#33363f")
    padlock(lock, size / 2, size * 0.42, size * 0.5)
    lock.png(os.path.join(OUT, "level_locked.png"))
    skip = tile(size, "#e08a3b", "#8a4a16")
    play_badge(skip, size / 2, size * 0.48, size * 0.24)
    skip.png(os.path.join(OUT, "level_skip.png"))
    # Promotional banners of the success screen.
    for i, (fill, border) in enumerate((("#7a4fd0", "#3f2680"), ("#d04f7a", "#80263f"), ("#4fb0d0", "#266a80"))):
        c = Canvas(512, 128)
        c.shape(rounded_rect(3, 3, 509, 125, 22), hex_rgb(border))
        c.shape(rounded_rect(9, 9, 503, 119, 18), hex_rgb(fill))
        badge_star(c, 64, 64, 40, "#f2b134")
        c.png(os.path.join(OUT, "promo_%d.png" % i))


if __name__ == "__main__":
    main()
