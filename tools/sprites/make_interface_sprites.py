#!/usr/bin/env python3
"""Draws the game's interface pictures into assets/sprites/ui/: the buttons,
the panels of the popups and the icons, in one look: rounded shapes with a
soft darker rim and a lighter top, white glyphs with a thin dark outline so
they read over the town and over the buttons.

Every picture is a list of vector shapes (signed-distance functions: circles,
rounded boxes, segments, polygons) rasterised here with 4 x 4 samples per
pixel, so the edges are smooth at any size the canvas scales them to.

    python3 tools/sprites/make_interface_sprites.py

Deterministic: running it again writes the same bytes.
"""
import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "sprites", "ui")

SAMPLES = 4  # per pixel and axis


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def shade(rgb, f):
    return tuple(max(0.0, min(1.0, c * f)) for c in rgb)


# --- Shapes: signed distance in pixels, negative inside ------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(cx, cy, hw, hh, r=0.0):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return d


def segment(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy or 1.0)))
        return math.hypot(px - vx * h, py - vy * h) - r
    return d


def polygon(points):
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
            h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy or 1.0)))
            best = min(best, math.hypot(px - vx * h, py - vy * h))
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
        return -best if inside else best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def cut(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def arc(cx, cy, r, width, start, end):
    """A ring between two angles (degrees, counter-clockwise from +x, y down)."""
    lo, hi = start % 360, end % 360

    def d(x, y):
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        if (lo <= a <= hi) if lo <= hi else (a >= lo or a <= hi):
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2
        ends = []
        for ang in (start, end):
            ex, ey = cx + r * math.cos(math.radians(ang)), cy - r * math.sin(math.radians(ang))
            ends.append(math.hypot(x - ex, y - ey) - width / 2)
        return min(ends)
    return d


def scaled(shape, s):
    """The shape drawn on a canvas `s` times bigger than the one its numbers were written for."""
    return lambda x, y: shape(x / s, y / s) * s


# --- Canvas ------------------------------------------------------------------

class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def fill(self, shape, colour, alpha=1.0, gradient=None):
        """Covers the shape; `gradient` (top, bottom) colours blend down its rows instead of `colour`."""
        step = 1.0 / SAMPLES
        offsets = [(i + 0.5) * step for i in range(SAMPLES)]
        for y in range(self.h):
            rgb = colour
            if gradient:
                t = y / max(1, self.h - 1)
                rgb = tuple(a + (b - a) * t for a, b in zip(gradient[0], gradient[1]))
            for x in range(self.w):
                # Far from the edge one sample tells; near it, count the covered samples.
                centre = shape(x + 0.5, y + 0.5)
                if centre > 1.0:
                    continue
                if centre < -1.0:
                    cover = 1.0
                else:
                    hits = sum(1 for oy in offsets for ox in offsets if shape(x + ox, y + oy) < 0)
                    cover = hits / (SAMPLES * SAMPLES)
                if cover > 0:
                    self.blend(x, y, rgb, alpha * cover)

    def blend(self, x, y, rgb, a):
        p = self.px[y * self.w + x]
        out_a = a + p[3] * (1 - a)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = (rgb[i] * a + p[i] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def png(self, path):
        rows = []
        for y in range(self.h):
            row = bytearray(b"\x00")
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                row += bytes((round(r * 255), round(g * 255), round(b * 255), round(a * 255)))
            rows.append(bytes(row))
        chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
        data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


# --- The look -----------------------------------------------------------------

COLOURS = {
    "blue": "#2d6cdf",
    "green": "#2f9e5b",
    "red": "#d2453a",
    "orange": "#f0a030",
    "grey": "#5a6070",
    "navy": "#263a5e",
}
WHITE = (1.0, 1.0, 1.0)
OUTLINE = hex_rgb("#1b2233")


def button_face(w, h, colour, radius):
    """A raised button: darker rim, the face lighter at the top, a soft gloss band."""
    p = Picture(w, h)
    base = hex_rgb(colour)
    cx, cy = w / 2, h / 2
    p.fill(box(cx, cy + 2, w / 2 - 1, h / 2 - 3, radius), shade(base, 0.55))  # the rim under it
    p.fill(box(cx, cy - 1, w / 2 - 4, h / 2 - 5, radius - 3), None, gradient=(shade(base, 1.22), shade(base, 0.92)))
    p.fill(box(cx, cy - h * 0.22, w / 2 - 12, h * 0.16, radius * 0.6), WHITE, alpha=0.13)
    return p


def round_button(size, colour):
    p = Picture(size, size)
    base = hex_rgb(colour)
    c = size / 2
    p.fill(circle(c, c + 2, c - 1), shade(base, 0.55))
    p.fill(circle(c, c - 1, c - 5), None, gradient=(shade(base, 1.22), shade(base, 0.9)))
    p.fill(box(c, c - size * 0.22, size * 0.26, size * 0.1, size * 0.1), WHITE, alpha=0.14)
    return p


def panel(w, h, colour):
    p = Picture(w, h)
    base = hex_rgb(colour)
    cx, cy = w / 2, h / 2
    p.fill(box(cx, cy + 3, w / 2 - 1, h / 2 - 4, 28), (0, 0, 0), alpha=0.35)  # shadow
    p.fill(box(cx, cy, w / 2 - 4, h / 2 - 6, 26), shade(base, 1.35))         # light border
    p.fill(box(cx, cy, w / 2 - 9, h / 2 - 11, 22), None, gradient=(shade(base, 1.08), shade(base, 0.88)))
    return p


def glyph(shape, size=96, fill=WHITE):
    """An icon: the shape (drawn on a 96 x 96 grid) in `fill` over a thin dark outline."""
    p = Picture(size, size)
    s = size / 96.0
    big = scaled(shape, s)
    p.fill(lambda x, y: big(x, y) - 3.0 * s, OUTLINE, alpha=0.8)
    p.fill(big, fill)
    return p


# Icons on a 96 x 96 grid, y down.
def coin_picture(size=96):
    p = Picture(size, size)
    s = size / 96.0
    gold, dark = hex_rgb("#f5c542"), hex_rgb("#b8860b")
    p.fill(scaled(circle(48, 50, 42), s), OUTLINE, alpha=0.8)
    p.fill(scaled(circle(48, 50, 39), s), dark)
    p.fill(scaled(circle(48, 47, 37), s), None, gradient=(hex_rgb("#ffe27a"), gold))
    p.fill(scaled(ring(48, 47, 28, 4), s), dark, alpha=0.6)
    p.fill(scaled(box(48, 47, 6, 16, 3), s), dark, alpha=0.7)
    p.fill(scaled(box(40, 33, 8, 5, 4), s), WHITE, alpha=0.35)
    return p


def icon_pause():
    return union(box(34, 48, 9, 28, 4), box(62, 48, 9, 28, 4))


def icon_settings():
    teeth = [box(48 + 30 * math.cos(math.radians(a)), 48 + 30 * math.sin(math.radians(a)), 8, 8, 2) for a in range(0, 360, 45)]
    gear = union(circle(48, 48, 28), *teeth)
    return cut(gear, circle(48, 48, 11))


def icon_siren():
    dome = union(box(48, 56, 24, 18, 10), box(48, 78, 34, 6, 3))
    rays = union(segment(48, 10, 48, 22, 4), segment(16, 22, 24, 30, 4), segment(80, 22, 72, 30, 4))
    return union(cut(dome, box(48, 60, 5, 10, 2)), rays)


def car_shape():
    body = union(box(48, 58, 38, 12, 8), polygon([(22, 47), (32, 28), (64, 28), (74, 47)]))
    windows = union(polygon([(30, 45), (36, 33), (46, 33), (46, 45)]), polygon([(50, 45), (50, 33), (60, 33), (66, 45)]))
    return union(cut(body, windows), circle(28, 72, 9), circle(68, 72, 9))


def icon_car_in():
    arrow = union(segment(84, 14, 62, 36, 5), polygon([(56, 24), (56, 44), (76, 44)]))
    return union(scaled_shape(car_shape(), 0.78, 6, 16), arrow)


def icon_car_out():
    arrow = union(segment(64, 34, 86, 12, 5), polygon([(92, 6), (72, 8), (90, 26)]))
    return union(scaled_shape(car_shape(), 0.78, 6, 16), arrow)


def scaled_shape(shape, k, dx, dy):
    """The shape made k times its size and moved by (dx, dy) on the 96 grid."""
    return lambda x, y: shape((x - dx) / k, (y - dy) / k) * k


def icon_action():
    # A hand, palm up: four fingers and a thumb over a palm.
    fingers = [segment(30 + 11 * i, 22 + (i in (0, 3)) * 5, 30 + 11 * i, 50, 5) for i in range(4)]
    thumb = segment(20, 58, 30, 48, 6)
    palm = box(46, 62, 20, 16, 10)
    return union(palm, thumb, *fingers)


def icon_run():
    head = circle(60, 16, 8)
    body = segment(56, 28, 46, 52, 6)
    arms = union(segment(54, 32, 70, 40, 4.5), segment(54, 32, 38, 38, 4.5), segment(38, 38, 30, 30, 4.5))
    legs = union(segment(46, 52, 60, 64, 5), segment(60, 64, 56, 82, 5), segment(46, 52, 34, 68, 5), segment(34, 68, 20, 70, 5))
    return union(head, body, arms, legs)


def icon_jump():
    head = circle(48, 14, 8)
    body = segment(48, 26, 48, 50, 6)
    arms = union(segment(48, 30, 30, 18, 4.5), segment(48, 30, 66, 18, 4.5))
    legs = union(segment(48, 50, 36, 62, 5), segment(48, 50, 60, 62, 5))
    ground = box(48, 86, 30, 3, 2)
    arrow = polygon([(48, 66), (38, 76), (58, 76)])
    return union(head, body, arms, legs, ground, arrow)


def icon_eat():
    plate = cut(circle(48, 54, 30), circle(48, 54, 20))
    fork = union(segment(14, 18, 14, 84, 3.5), segment(8, 18, 8, 36, 2.5), segment(20, 18, 20, 36, 2.5), box(14, 38, 8, 4, 3))
    knife = union(segment(82, 40, 82, 84, 3.5), polygon([(78, 16), (86, 20), (86, 44), (78, 44)]))
    return union(plate, circle(48, 54, 12), fork, knife)


def speaker():
    return union(box(22, 48, 9, 12, 2), polygon([(26, 38), (46, 18), (46, 78), (26, 58)]))


def icon_sound_on():
    return union(speaker(), arc(50, 48, 16, 6, -50, 50), arc(50, 48, 30, 6, -50, 50))


def icon_sound_off():
    return union(speaker(), segment(58, 34, 84, 62, 5), segment(84, 34, 58, 62, 5))


def icon_music():
    return union(circle(30, 70, 12), circle(70, 62, 12), segment(40, 70, 40, 20, 4), segment(80, 62, 80, 14, 4),
                 polygon([(38, 16), (82, 8), (82, 24), (38, 32)]))


def icon_lock():
    shackle = arc(48, 38, 18, 8, 0, 180)
    legs = union(segment(30, 38, 30, 46, 4), segment(66, 38, 66, 46, 4))
    body = cut(box(48, 64, 28, 22, 6), union(circle(48, 60, 6), segment(48, 60, 48, 74, 3)))
    return union(shackle, legs, body)


def icon_star():
    pts = []
    for i in range(10):
        r = 42 if i % 2 == 0 else 18
        a = math.radians(-90 + i * 36)
        pts.append((48 + r * math.cos(a), 52 + r * math.sin(a)))
    return polygon(pts)


def icon_home():
    return union(polygon([(48, 12), (88, 48), (8, 48)]), cut(box(48, 66, 28, 20, 2), box(48, 74, 8, 12, 1)))


def icon_replay():
    return union(arc(48, 52, 28, 9, 150, 60), polygon([(8, 30), (38, 22), (26, 50)]))


def icon_next():
    return union(polygon([(20, 18), (56, 48), (20, 78)]), polygon([(48, 18), (84, 48), (48, 78)]))


def icon_back():
    return union(segment(24, 48, 80, 48, 6), polygon([(10, 48), (40, 22), (40, 74)]))


def icon_skip():
    return union(polygon([(14, 18), (50, 48), (14, 78)]), polygon([(44, 18), (80, 48), (44, 78)]), box(84, 48, 4, 30, 2))


def icon_share():
    """Three dots joined: pass it on."""
    return union(circle(70, 22, 12), circle(26, 48, 12), circle(70, 74, 12),
                 segment(26, 48, 70, 22, 5), segment(26, 48, 70, 74, 5))


def icon_games():
    """Four tiles: more to play."""
    return union(box(30, 30, 16, 16, 5), box(66, 30, 16, 16, 5), box(30, 66, 16, 16, 5), box(66, 66, 16, 16, 5))


def icon_info():
    """A ring with an "i": about the ads and choices."""
    return union(ring(48, 48, 36, 9), circle(48, 28, 7), box(48, 60, 6, 16, 3))


ICONS = {
    "pause": icon_pause, "settings": icon_settings, "siren": icon_siren, "car_in": icon_car_in,
    "car_out": icon_car_out, "action": icon_action, "run": icon_run, "jump": icon_jump, "eat": icon_eat,
    "sound_on": icon_sound_on, "sound_off": icon_sound_off, "music": icon_music, "lock": icon_lock,
    "star": icon_star, "home": icon_home, "replay": icon_replay, "next": icon_next, "back": icon_back,
    "skip": icon_skip, "share": icon_share, "games": icon_games, "info": icon_info,
}


# --- Guidance: the way to the next marker -------------------------------------

def icon_player():
    """Her place on the minimap: an arrowhead pointing the way she faces (up)."""
    return polygon([(48, 8), (84, 86), (48, 68), (12, 86)])


def icon_goal():
    """The next marker on the minimap: a pin with a hole, its point on the spot."""
    return cut(union(circle(48, 38, 28), polygon([(24, 52), (72, 52), (48, 90)])), circle(48, 38, 11))


def pointer_arrow():
    """The HUD's edge pointer to a marker off screen: a dart pointing right."""
    return polygon([(90, 48), (22, 12), (40, 48), (22, 84)])


def footprint(w=64, h=128):
    """One shoe print for the footprint trail's ground decal: white on clear, toe at the top."""
    p = Picture(w, h)
    sole = union(circle(32, 38, 23), circle(32, 100, 17), box(32, 68, 16, 30, 10))
    p.fill(cut(sole, box(32, 72, 24, 3)), WHITE)  # a gap between the sole and the heel
    return p


def town_map():
    """The minimap's picture of the town: 400 x 400 pixels, a pixel a metre, the main
    crossing in the middle, north (+Z) up. The streets follow the gameplay scene's grid."""
    p = Picture(400, 400)
    p.fill(box(200, 200, 200, 200), hex_rgb("#4f7a44"))
    road = hex_rgb("#9aa0aa")
    for c in range(-100, 101, 50):
        p.fill(box(200 + c, 200, 5, 121, 2), road)   # north-south streets
        p.fill(box(200, 200 - c, 121, 5, 2), road)   # east-west streets
    for c in range(-100, 100, 50):                   # blocks of houses between them
        for d in range(-100, 100, 50):
            p.fill(box(200 + c + 25, 200 - d - 25, 17, 17, 4), hex_rgb("#6b6456"), alpha=0.55)
    return p


def main():
    written = []

    def save(name, picture):
        path = os.path.join(OUT, name + ".png")
        picture.png(path)
        written.append(path)

    for colour, value in COLOURS.items():
        save("button_" + colour, button_face(330, 110, value, 30))
        save("button_wide_" + colour, button_face(440, 110, value, 30))
        save("round_" + colour, round_button(128, value))
    save("panel_navy", panel(600, 350, "#22324f"))
    save("panel_green", panel(600, 350, "#1d5c3a"))
    save("panel_red", panel(600, 320, "#6b1f1f"))
    save("panel_purple", panel(600, 350, "#3b2a5c"))
    save("bar", panel(600, 60, "#101820"))
    save("icon_coin", coin_picture())
    save("town_map", town_map())
    for name, make in ICONS.items():
        save("icon_" + name, glyph(make()))
    gold = hex_rgb("#f5c542")
    save("icon_star_lit", glyph(icon_star(), fill=gold))
    save("icon_player", glyph(icon_player(), fill=hex_rgb("#5cc8ff")))
    save("icon_goal", glyph(icon_goal(), fill=gold))
    save("pointer_arrow", glyph(pointer_arrow(), fill=gold))
    # The trail's print is a ground texture (a material's _MainTex), not an interface picture.
    print_path = os.path.join(ROOT, "assets", "textures", "markers", "footprint.png")
    footprint().png(print_path)
    written.append(print_path)
    for path in written:
        print(os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
