"""The town's buildings with their rooms and fixtures, and the fixtures a task
swings open, built from the one layout table (tools/scenes/town_layout.py):

    blender -b --factory-startup -P tools/models/town.py -- OUT.glb BUILDING
    blender -b --factory-startup -P tools/models/town.py -- OUT.glb door KIND

A building is one mesh, its origin at the middle of its outline on the
ground, with one primitive per material: the whole building, furniture
included, is a handful of draws. A door's origin is its hinge at the bottom,
the door reaching along the engine's +X (its right) when unturned.

The layout is in engine coordinates (x east, y up, z north, left-handed);
a point (x, y, z) is Blender's (-x, -z, y), which the exporter and the
engine's reader turn back into (x, y, z).
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "scenes"))
import art  # noqa: E402
import bmesh  # noqa: E402
import bpy  # noqa: E402
import town_layout as T  # noqa: E402

art.PALETTE.update({
    "tile": "#9aa3a6", "steel": "#7d848c", "floor_dark": "#302e2c", "lane": "#d9694a", "pitch": "#6fb653",
    "wall_home": "#efe3c8", "wall_station": "#dfe6f0", "wall_shop": "#f6f4ee", "wall_cafe": "#cfe8e4",
    "wall_bank": "#e8dcc0", "wall_mall": "#f2e6da", "wall_school": "#c8674a", "wall_warehouse": "#8e8a80",
    "wall_hospital": "#f4f6f6", "fence": "#6d7278", "window": "#7fa9cc",
    "stone": "#e9e3d3", "wall_court": "#d9cfb8", "slate": "#5b6570",
    "house_cream": "#e8d9b5", "house_brick": "#b5573a", "house_blue": "#6d8fb8", "trunk": "#6b4a2e",
    "hedge": "#4c9446", "hedge_dark": "#2f6a32", "cone": "#f26a1b", "gold_dark": "#b88a1c", "paper": "#f7f3e6",
})

WALLS = {"home": "wall_home", "station": "wall_station", "fuel": "wall_shop", "cafe": "wall_cafe", "bank": "wall_bank",
         "shops": "wall_shop", "mall": "wall_mall", "school": "wall_school", "warehouse": "wall_warehouse",
         "hospital": "wall_hospital"}
BANDS = {"home": "roof", "station": "police_navy", "fuel": "red", "cafe": "teal", "bank": "police_gold",
         "shops": "orange", "mall": "coral", "school": "yellow", "warehouse": "charcoal", "hospital": "red"}
FLOORS = {"wood": "wood", "tile": "tile", "concrete": "concrete", "asphalt": "asphalt", "dark": "floor_dark"}


class Mesh:
    """One bmesh for a whole model, faces tagged with their material."""

    def __init__(self, origin, palette=None):
        self.bm = bmesh.new()
        # Models of several parts (the roller door's panels) share one palette picture, so
        # every part is the same material.
        self.palette = palette if palette is not None else Palette()
        self.mats = self.palette.colours
        self.ox, self.oz = origin

    def _mat(self, name):
        return self.palette.index(name)

    def _b(self, x, y, z):
        return (-(x - self.ox), -(z - self.oz), y)

    def solid(self, ring_points, y0, y1, mat):
        """A prism over a closed outline of world (x, z) points, from y0 to y1."""
        mi = self._mat(mat)
        lo = [self.bm.verts.new(self._b(x, y0, z)) for x, z in ring_points]
        hi = [self.bm.verts.new(self._b(x, y1, z)) for x, z in ring_points]
        n = len(ring_points)
        faces = [self.bm.faces.new(lo[::-1]), self.bm.faces.new(hi)]
        for i in range(n):
            j = (i + 1) % n
            faces.append(self.bm.faces.new((lo[i], lo[j], hi[j], hi[i])))
        for f in faces:
            f.material_index = mi

    def lathe(self, at, rings, mats, segments=9):
        """A round solid about the upright through `at` (x, z): `rings` are (y, radius) from the
        bottom up, `mats` the colour of each band between two rings. Closed only at its two
        ends, so a convex profile has no faces inside it: a camera that strays into it sees
        through (every face it could see is a back face)."""
        x, z = at
        loops = [[self.bm.verts.new(self._b(x + r * math.cos(2 * math.pi * i / segments), y,
                                            z + r * math.sin(2 * math.pi * i / segments)))
                  for i in range(segments)] for y, r in rings]
        faces = [(self.bm.faces.new(loops[0][::-1]), mats[0]), (self.bm.faces.new(loops[-1]), mats[-1])]
        for k in range(len(loops) - 1):
            lo, hi = loops[k], loops[k + 1]
            for i in range(segments):
                j = (i + 1) % segments
                faces.append((self.bm.faces.new((lo[i], lo[j], hi[j], hi[i])), mats[k]))
        for f, mat in faces:
            f.material_index = self._mat(mat)

    def gable(self, x0, x1, z0, z1, y0, rise, mat):
        """A roof ridge running along z: a triangle across x (x0..x1, from y0 up `rise`) drawn from z0 to z1."""
        mi = self._mat(mat)
        tri = [(x0, y0), (x1, y0), ((x0 + x1) / 2, y0 + rise)]
        a = [self.bm.verts.new(self._b(x, y, z0)) for x, y in tri]
        b = [self.bm.verts.new(self._b(x, y, z1)) for x, y in tri]
        faces = [self.bm.faces.new(a), self.bm.faces.new(b[::-1])]
        for i in range(3):
            j = (i + 1) % 3
            faces.append(self.bm.faces.new((a[i], b[i], b[j], a[j])))
        for f in faces:
            f.material_index = mi

    def save(self, name):
        """One object with one material: the colours are cells of a small palette picture and
        every face's corners sit in the middle of its colour's cell, so the whole model is one
        draw (and one more for its shadow). Flat UVs have no slope, so no mipmap blends cells."""
        bmesh.ops.recalc_face_normals(self.bm, faces=self.bm.faces)
        uv = self.bm.loops.layers.uv.new("UVMap")
        cells, cell = Palette.CELLS, Palette.CELL
        side = cells * cell
        for f in self.bm.faces:
            i = f.material_index
            u = ((i % cells) * cell + cell / 2) / side
            v = ((i // cells) * cell + cell / 2) / side
            for loop in f.loops:
                loop[uv].uv = (u, v)
            f.material_index = 0
        mesh = bpy.data.meshes.new(name)
        self.bm.to_mesh(mesh)
        self.bm.free()
        mesh.materials.append(self.palette.material(name))
        for p in mesh.polygons:
            p.use_smooth = False
        obj = bpy.data.objects.new(name, mesh)
        bpy.context.scene.collection.objects.link(obj)
        return obj


class Palette:
    """The colours of one model file as cells of one small picture, and the one material showing it."""

    CELLS, CELL = 8, 4
    made = []

    def __init__(self):
        Palette.made.append(self)
        self.colours = []
        self._material = None
        self._image = None

    def index(self, name):
        if name not in self.colours:
            if len(self.colours) == self.CELLS * self.CELLS:
                raise SystemExit("town: more than %d colours in one model" % (self.CELLS * self.CELLS))
            self.colours.append(name)
        return self.colours.index(name)

    def material(self, name):
        if self._material is None:
            side = self.CELLS * self.CELL
            self._image = bpy.data.images.new(name + "_palette", side, side, alpha=False)
            material = bpy.data.materials.new("town")
            material.use_backface_culling = True
            material.use_nodes = True
            bsdf = material.node_tree.nodes["Principled BSDF"]
            bsdf.inputs["Roughness"].default_value = 0.8
            tex = material.node_tree.nodes.new("ShaderNodeTexImage")
            tex.image = self._image
            tex.interpolation = "Closest"
            material.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
            self._material = material
        return self._material

    def paint(self):
        """Fills the picture with every colour the model's parts use (once they are all made)."""
        if self._image is None:
            return
        cells, cell = self.CELLS, self.CELL
        side = cells * cell
        pixels = [0.0] * (side * side * 4)
        for i, m in enumerate(self.colours):
            # The picture holds the palette's own colours, as the town's scene materials do.
            h = art.PALETTE[m].lstrip("#")
            colour = [int(h[j:j + 2], 16) / 255.0 for j in (0, 2, 4)]
            cx, cy = (i % cells) * cell, (i // cells) * cell
            for y in range(cy, cy + cell):
                for x in range(cx, cx + cell):
                    k = (y * side + x) * 4
                    pixels[k:k + 4] = [colour[0], colour[1], colour[2], 1.0]
        self._image.pixels = pixels
        self._image.pack()


class Frame:
    """A fixture's own axes: a to its right, c to its front, y up, turned by its yaw."""

    def __init__(self, mesh, at, yaw, y=0.0):
        self.m, self.x, self.z, self.y = mesh, at[0], at[1], y
        r = math.radians(yaw)
        self.cos, self.sin = math.cos(r), math.sin(r)

    def world(self, a, c):
        return (self.x + a * self.cos + c * self.sin, self.z - a * self.sin + c * self.cos)

    def box(self, a, c, y0, sa, sc, h, mat):
        """A box centred on (a, c) across, from y0 up h."""
        pts = [(a - sa / 2, c - sc / 2), (a + sa / 2, c - sc / 2), (a + sa / 2, c + sc / 2), (a - sa / 2, c + sc / 2)]
        self.m.solid([self.world(p, q) for p, q in pts], self.y + y0, self.y + y0 + h, mat)

    def cyl(self, a, c, y0, r, h, mat, segments=10, rz=None):
        rz = r if rz is None else rz
        pts = [(a + r * math.cos(2 * math.pi * i / segments), c + rz * math.sin(2 * math.pi * i / segments))
               for i in range(segments)]
        self.m.solid([self.world(p, q) for p, q in pts], self.y + y0, self.y + y0 + h, mat)

    def slab(self, a, c, sa, sc, y, mat, t=0.02):
        self.box(a, c, y, sa, sc, t, mat)

    def side(self, outline, c0, c1, mat):
        """A prism seen from the front: `outline` is a closed run of (a, y) points, drawn from
        c0 to c1 (a dress's flare, a hanger's shoulders, a hose's bend)."""
        m = self.m
        mi = m._mat(mat)
        lo = [m.bm.verts.new(m._b(*self._xz(a, c0, y))) for a, y in outline]
        hi = [m.bm.verts.new(m._b(*self._xz(a, c1, y))) for a, y in outline]
        n = len(outline)
        faces = [m.bm.faces.new(lo[::-1]), m.bm.faces.new(hi)]
        for i in range(n):
            j = (i + 1) % n
            faces.append(m.bm.faces.new((lo[i], lo[j], hi[j], hi[i])))
        for f in faces:
            f.material_index = mi

    def _xz(self, a, c, y):
        x, z = self.world(a, c)
        return x, self.y + y, z

    def bar(self, p0, p1, c, w, t, mat):
        """A straight piece of width w (across its run) and thickness t (along c) from the front
        view's point p0 to p1 ((a, y) each): a hose's or a tape's length, leaning as it runs."""
        (a0, y0), (a1, y1) = p0, p1
        dx, dy = a1 - a0, y1 - y0
        n = math.hypot(dx, dy) or 1.0
        ox, oy = -dy / n * w / 2, dx / n * w / 2
        self.side([(a0 + ox, y0 + oy), (a1 + ox, y1 + oy), (a1 - ox, y1 - oy), (a0 - ox, y0 - oy)],
                  c - t / 2, c + t / 2, mat)


def legs(f, sa, sc, h, mat, inset=0.06, t=0.06):
    for da in (-1, 1):
        for dc in (-1, 1):
            f.box(da * (sa / 2 - inset), dc * (sc / 2 - inset), 0, t, t, h, mat)


def chair(f, a, c, mat="charcoal", facing=1):
    f.box(a, c, 0.42, 0.44, 0.44, 0.05, mat)
    legs_f = Frame(f.m, f.world(a, c), 0, f.y)
    for da in (-1, 1):
        for dc in (-1, 1):
            legs_f.box(da * 0.18, dc * 0.18, 0, 0.04, 0.04, 0.42, "charcoal")
    f.box(a, c - facing * 0.2, 0.47, 0.44, 0.05, 0.45, mat)


# --- Fixtures -------------------------------------------------------------------

def nozzle(f, side, c):
    """A fuel nozzle in its holster on the pump's side (at a = side), its hose hanging in a loop
    from the handle's foot down to knee height and back into the pump."""
    f.box(side + 0.03, c, 0.88, 0.06, 0.1, 0.14, "grey")                 # the holster
    f.bar((side + 0.07, 1.08), (side + 0.09, 0.86), c, 0.045, 0.045, "black")   # the handle
    f.bar((side + 0.07, 1.06), (side + 0.035, 0.94), c, 0.02, 0.02, "chrome")   # the spout, into the holster
    f.box(side + 0.11, c, 0.9, 0.015, 0.03, 0.1, "black")               # the trigger's guard
    hose = [(side + 0.09, 0.86), (side + 0.13, 0.6), (side + 0.15, 0.35), (side + 0.1, 0.25),
            (side + 0.04, 0.32), (side + 0.0, 0.45)]
    for p0, p1 in zip(hose, hose[1:]):
        f.bar(p0, p1, c, 0.035, 0.035, "black")


def fixture(mesh, fx):
    sa, sy, sc = fx["size"]
    f = Frame(mesh, fx["at"], fx["yaw"], fx["y"])
    k = fx["kind"]
    if k == "oven":
        f.box(0, 0, 0, sa, sc, sy - 0.04, "charcoal")
        f.box(0, 0, sy - 0.04, sa, sc, 0.04, "black")
    elif k == "counter":
        f.box(0, 0, 0, sa, sc, sy - 0.05, "wood")
        f.box(0, 0.02, sy - 0.05, sa + 0.04, sc + 0.04, 0.05, "cream")
        f.box(sa * 0.2, 0, sy, 0.6, 0.4, 0.02, "chrome")           # the sink
        f.box(-sa * 0.25, 0, sy, 0.6, 0.5, 0.015, "black")         # the hob
        f.box(sa * 0.2, -sc / 2 + 0.06, sy, 0.05, 0.05, 0.3, "chrome")
    elif k == "fridge":
        f.box(0, -0.03, 0, sa, sc - 0.06, sy, "white")
        f.box(0, 0, 0, sa, sc, 0.08, "grey")
    elif k == "washer":
        f.box(0, 0, 0, sa, sc, sy, "white")
        f.box(0, sc / 2 + 0.01, 0.22, 0.36, 0.03, 0.36, "glass")
        f.box(0, sc / 2 + 0.01, 0.7, sa * 0.8, 0.03, 0.08, "sky")
    elif k == "table":
        f.box(0, 0, sy - 0.05, sa, sc, 0.05, "wood")
        legs(f, sa, sc, sy - 0.05, "wood_dark")
        for a in (-sa / 4, sa / 4):
            chair(f, a, sc / 2 + 0.35, "wood_dark", facing=1)
            chair(f, a, -sc / 2 - 0.35, "wood_dark", facing=-1)
    elif k == "basin":
        f.box(0, -sc / 2 + 0.1, 0, 0.16, 0.16, sy - 0.15, "white")
        f.box(0, 0, sy - 0.15, sa, sc, 0.15, "white")
        f.box(0, -sc / 2 + 0.05, sy, 0.05, 0.05, 0.15, "chrome")
        f.box(0, -sc / 2 + 0.02, 1.25, sa, 0.03, 0.6, "glass")
    elif k == "toilet":
        f.box(0, 0.05, 0, 0.38, sc - 0.1, 0.4, "white")
        f.box(0, -sc / 2 + 0.08, 0.4, sa * 0.6, 0.16, 0.4, "white")
        f.box(0, 0.05, 0.4, 0.4, sc - 0.12, 0.03, "cream")
    elif k == "shower":
        f.box(0, 0, 0, sa, sc, 0.06, "white")
        f.box(sa / 2 - 0.02, -sc / 2 + 0.35, 0, 0.03, 0.7, 2.0, "glass")
        f.box(-sa / 2 + 0.06, 0, 1.0, 0.04, 0.04, 1.2, "chrome")
        f.box(-sa / 2 + 0.2, 0, 2.15, 0.3, 0.2, 0.04, "chrome")
    elif k == "bed":
        f.box(0, 0, 0, sa, sc, 0.3, "wood")
        f.box(0, 0, 0.3, sa - 0.08, sc - 0.08, 0.15, "white")
        f.box(0, sc * 0.12, 0.45, sa - 0.04, sc * 0.7, 0.05, "blue")
        f.box(0, -sc / 2 + 0.25, 0.45, sa - 0.4, 0.3, 0.1, "cream")
        f.box(0, -sc / 2 - 0.03, 0, sa, 0.06, 0.9, "wood_dark")
    elif k == "wardrobe":
        f.box(0, -0.02, 0, sa, sc - 0.04, sy, "wood")
        f.box(0, 0, sy - 0.05, sa + 0.06, sc + 0.02, 0.05, "wood_dark")
    elif k == "office_desk":
        f.box(0, 0, sy - 0.05, sa, sc, 0.05, "wood")
        legs(f, sa, sc, sy - 0.05, "charcoal")
        f.box(0, -sc / 4, sy, 0.5, 0.05, 0.32, "black")
        chair(f, 0, sc / 2 + 0.35, "charcoal", facing=1)
    elif k == "sofa":
        f.box(0, 0, 0, sa, sc, 0.42, "coral")
        f.box(0, -sc / 2 + 0.12, 0.42, sa, 0.24, 0.4, "coral")
        for s in (-1, 1):
            f.box(s * (sa / 2 - 0.1), 0, 0.42, 0.2, sc, 0.2, "red")
    elif k == "tv":
        f.box(0, 0, 0, sa, sc, 0.5, "wood_dark")
        f.box(0, -0.05, 0.55, sa * 0.8, 0.06, 0.6, "black")
        f.box(0, -0.05, 0.5, 0.2, 0.1, 0.05, "charcoal")
    elif k == "side_table":
        f.box(0, 0, sy - 0.04, sa, sc, 0.04, "wood")
        legs(f, sa, sc, sy - 0.04, "wood_dark", t=0.04)
        f.box(0.2, 0, sy, 0.1, 0.05, 0.015, "police_gold")
    elif k == "mat":
        f.box(0, 0, 0.025, sa, sc, 0.015, "teal")
    elif k == "car_spot":
        f.box(0, 0, 0.005, sa, sc, 0.02, "concrete")
        for s in (-1, 1):
            f.box(s * (sa / 2 - 0.1), 0, 0.025, 0.1, sc - 0.2, 0.005, "white")
    elif k == "desk_counter":
        f.box(0, 0, 0, sa, sc, sy - 0.05, "wood")
        f.box(0, 0.05, sy - 0.05, sa + 0.05, sc + 0.1, 0.05, "cream")
        f.box(sa / 4, -0.1, sy, 0.45, 0.05, 0.32, "black")
    elif k == "lockers":
        f.box(0, 0, 0, sa, sc, sy, "steel")
        n = int(sa / 0.5)
        for i in range(1, n):
            f.box(-sa / 2 + i * sa / n, sc / 2, 0.05, 0.02, 0.02, sy - 0.1, "charcoal")
    elif k == "bench":
        f.box(0, 0, sy - 0.06, sa, sc, 0.06, "wood")
        for s in (-1, 1):
            f.box(s * (sa / 2 - 0.15), 0, 0, 0.08, sc - 0.1, sy - 0.06, "charcoal")
    elif k == "lectern":
        f.box(0, 0, 0, sa * 0.6, sc * 0.6, sy - 0.2, "wood_dark")
        f.box(0, 0, sy - 0.2, sa, sc, 0.2, "wood")
    elif k == "board":
        f.box(0, 0, 0.9, sa, sc, sy, "grey")
        f.box(0, 0.02, 0.95, sa - 0.1, sc, sy - 0.1, "white" if sa < 3.5 else "green")
    elif k == "chair_rows":
        rows = max(1, int(sc / 1.0))
        per = max(1, int(sa / 0.7))
        for r in range(rows):
            for i in range(per):
                chair(f, -sa / 2 + (i + 0.5) * sa / per, -sc / 2 + (r + 0.5) * sc / rows, "blue", facing=-1)
    elif k == "cabinet":
        f.box(0, 0, 0, sa, sc, sy, "grey")
        for i in range(1, 4):
            f.box(0, sc / 2, i * sy / 4, sa - 0.1, 0.02, 0.02, "charcoal")
    elif k == "bunk":
        f.box(0, 0, 0, sa, sc, 0.35, "steel")
        f.box(0, 0, 0.35, sa - 0.06, sc - 0.06, 0.12, "white")
    elif k == "workbench":
        f.box(0, 0, sy - 0.06, sa, sc, 0.06, "wood")
        legs(f, sa, sc, sy - 0.06, "steel")
        f.box(-sa / 4, 0, sy, 0.5, 0.25, 0.22, "red")
    elif k == "pump":
        f.box(0, 0, 0.15, sa, sc, sy - 0.15, "white")
        f.box(0, 0, sy - 0.2, sa + 0.04, sc + 0.04, 0.2, "red")
        for s in (-1, 1):
            f.box(0, s * (sc / 2 + 0.01), 1.05, sa * 0.7, 0.02, 0.35, "glass")
            nozzle(f, sa / 2, s * 0.12)
    elif k == "island":
        f.box(0, 0, 0, sa, sc, sy, "concrete")
    elif k == "canopy":
        for px, pz in T.pillars(fx):
            Frame(f.m, (px, pz), 0, f.y).box(0, 0, 0, T.PILLAR, T.PILLAR, sy, "white")
        f.box(0, 0, sy, sa, sc, 0.3, "white")
        f.box(0, 0, sy + 0.3, sa + 0.1, sc + 0.1, 0.25, "red")
    elif k == "atm":
        f.box(0, 0, 0, sa, sc, sy, "grey")
        f.box(0, sc / 2 + 0.01, 1.0, sa * 0.6, 0.03, 0.35, "glass")
        f.box(0, sc / 2 + 0.01, sy - 0.25, sa, 0.03, 0.2, "green")
        f.box(0, sc / 2 + 0.04, 0.85, sa * 0.5, 0.1, 0.05, "charcoal")
    elif k == "shelves":
        for s in (-1, 1):
            f.box(0, s * (sc / 2 - 0.03), 0, sa, 0.06, sy, "wood")
        colours = ["red", "yellow", "blue", "lime", "orange"]
        for i in range(4):
            y = 0.1 + i * (sy - 0.1) / 4
            f.box(0, 0, y, sa, sc, 0.03, "wood")
            for j in range(4):
                f.box(0, -sc / 2 + (j + 0.5) * sc / 4, y + 0.03, sa * 0.7, sc / 5, 0.22, colours[(i + j) % 5])
    elif k == "cafe_desks":
        f.box(0, 0, sy - 0.05, sa, sc, 0.05, "wood")
        for s in (-1, 1):
            f.box(s * (sa / 2 - 0.1), 0, 0, 0.08, sc - 0.1, sy - 0.05, "charcoal")
        for i in range(4):
            a = -3.0 + 2.0 * i
            f.box(a, -sc / 4, sy, 0.55, 0.05, 0.38, "black")
            f.box(a, sc / 8, sy, 0.45, 0.15, 0.02, "charcoal")
            chair(f, a, sc / 2 + 0.45, "teal", facing=1)
    elif k == "bank_counter":
        f.box(0, 0, 0, sa, sc, 1.1, "wood")
        f.box(0, 0, 1.1, sa, sc + 0.05, 0.05, "cream")
        f.box(0, -sc / 4, 1.15, sa, 0.03, 0.8, "glass")
    elif k == "vault":
        f.box(0, 0, 0, sa, sc, sy, "steel")
        f.cyl(0, sc / 2, 0.5, 0.8, 1.2, "chrome", 12, rz=0.05)
    elif k == "bus_shelter":
        for s in (-1, 1):
            f.box(s * (sa / 2 - 0.05), -sc / 2 + 0.05, 0, 0.08, 0.08, sy, "chrome")
            f.box(s * (sa / 2 - 0.05), sc / 2 - 0.05, 0, 0.08, 0.08, sy, "chrome")
        f.box(0, -sc / 2 + 0.05, 0.3, sa - 0.1, 0.04, sy - 0.4, "glass")
        f.box(0, 0, sy, sa + 0.2, sc + 0.2, 0.08, "blue")
        f.box(0, -sc / 2 + 0.3, 0.45, sa * 0.6, 0.35, 0.05, "wood")
        f.box(sa / 2 + 0.3, sc / 2, 0, 0.08, 0.08, 2.6, "chrome")
        f.box(sa / 2 + 0.3, sc / 2, 2.3, 0.5, 0.05, 0.4, "yellow")
    elif k == "fountain":
        f.cyl(0, 0, 0, sa / 2, sy, "concrete", 16)
        f.cyl(0, 0, sy - 0.08, sa / 2 - 0.18, 0.1, "water", 16)
        f.cyl(0, 0, 0, 0.2, 1.4, "white", 8)
        f.cyl(0, 0, 1.4, 0.6, 0.12, "white", 12)
        f.cyl(0, 0, 1.5, 0.45, 0.05, "water", 12)
    elif k == "shop_units":
        colours = ["red", "blue", "green", "purple"]
        for n, (a, c) in enumerate(((-3.5, -11.0), (3.5, -11.0), (-3.5, 11.0), (3.5, 11.0))):
            back = -1 if c < 0 else 1
            f.box(a, c + back * 0.6, 0, 2.0, 0.6, 1.0, "wood")
            f.box(a, c + back * 1.7, 0, 6.4, 0.4, 1.8, colours[n])
            f.box(a, c + back * 1.7, 1.8, 6.4, 0.4, 0.05, "white")
    elif k == "bins":
        for s in (-1, 1):
            f.box(0, s * 0.65, 0, sa, 1.2, sy - 0.05, "green")
            f.box(0, s * 0.65, sy - 0.05, sa + 0.05, 1.25, 0.05, "charcoal")
    elif k == "swings":
        # The frame only: its seats are objects of their own (town_swing_seat), swung by a task.
        for da in (-1, 1):
            for dc in (-1, 1):
                f.box(da * (sa / 2 - 0.1), dc * (sc / 2 - 0.1), 0, 0.12, 0.12, sy, "red")
            f.box(da * (sa / 2 - 0.1), 0, sy - 0.6, 0.1, sc - 0.2, 0.08, "red")   # the braces
        f.box(0, 0, sy - 0.06, sa, 0.12, 0.12, "red")
    elif k == "pitch":
        f.box(0, 0, 0.004, sa, sc, 0.01, "pitch")
        line = 0.12
        for s in (-1, 1):
            f.box(s * (sa / 2 - line / 2), 0, 0.014, line, sc, 0.004, "white")
            f.box(0, s * (sc / 2 - line / 2), 0.014, sa, line, 0.004, "white")
            f.box(0, s * (sc / 2 - 2.0), 0.014, 5.0, line, 0.004, "white")
            for t in (-1, 1):
                f.box(t * 2.5, s * (sc / 2 - 1.0), 0.014, line, 2.0, 0.004, "white")
        f.box(0, 0, 0.014, sa, line, 0.004, "white")
        for i in range(16):
            r0 = 2 * math.pi * i / 16
            at = f.world(1.8 * math.cos(r0), 1.8 * math.sin(r0))
            ahead = f.world(1.8 * math.cos(r0) - math.sin(r0), 1.8 * math.sin(r0) + math.cos(r0))
            tx, tz = ahead[0] - at[0], ahead[1] - at[1]
            Frame(f.m, at, math.degrees(math.atan2(-tz, tx)), f.y).box(0, 0, 0.014, 0.72, line, 0.004, "white")
    elif k == "goal":
        for s in (-1, 1):
            f.box(s * sa / 2, 0, 0, 0.12, 0.12, sy, "white")
            f.box(s * sa / 2, -sc, 0, 0.06, 0.06, sy * 0.7, "grey")
            f.box(s * sa / 2, -sc / 2, 0, 0.03, sc, 0.03, "grey")
            f.box(s * sa / 2, -sc / 2, sy * 0.7, 0.03, sc, 0.03, "grey")
        f.box(0, 0, sy, sa + 0.12, 0.12, 0.12, "white")
        # The net: a mesh of thin cords, so the goal is seen through.
        for i in range(1, 8):
            f.box(-sa / 2 + i * sa / 8, -sc, 0, 0.02, 0.02, sy * 0.7, "fence")
        for j in range(1, 5):
            f.box(0, -sc, j * sy * 0.7 / 5, sa, 0.02, 0.02, "fence")
        f.box(0, -sc, sy * 0.7, sa, 0.03, 0.03, "grey")
        for s in (-1, 1):
            for i in range(1, 3):
                f.box(s * sa / 2, -i * sc / 3, 0, 0.02, 0.02, sy * 0.7, "fence")
    elif k == "track":
        lane = 2.0
        for s in (-1, 1):
            f.box(s * (sa / 2 - lane / 2), 0, 0.003, lane, sc, 0.01, "lane")
            f.box(0, s * (sc / 2 - lane / 2), 0.003, sa - 2 * lane, lane, 0.01, "lane")
            f.box(s * (sa / 2 - lane / 2), 0, 0.013, 0.06, sc - 0.2, 0.003, "white")
    elif k == "race_line":
        f.box(0, 0, 0.016, sa, sc, 0.004, "white")
    elif k == "pond":
        f.cyl(0, 0, 0.004, sa / 2, 0.012, "water", 16, rz=sc / 2)
        for i in range(14):
            r0 = 2 * math.pi * i / 14
            f.box((sa / 2 + 0.2) * math.cos(r0), (sc / 2 + 0.2) * math.sin(r0), 0, 0.45, 0.45, 0.18, "grey")
    elif k == "scanner":
        f.box(0, 0, 0, 0.16, 0.16, sy - 0.3, "charcoal")
        f.box(0, 0, sy - 0.3, sa, sc, 0.3, "charcoal")
        f.box(0, sc / 2 + 0.01, sy - 0.25, sa * 0.7, 0.02, 0.18, "glass")
        f.box(0, sc / 2 + 0.01, sy - 0.05, sa * 0.3, 0.02, 0.03, "lime")
    elif k == "desk_grid":
        for i in range(3):
            for j in range(3):
                a, c = -sa / 2 + (i + 0.5) * sa / 3, -sc / 2 + (j + 0.5) * sc / 3
                f.box(a, c, sy - 0.04, 1.0, 0.6, 0.04, "wood")
                legs(Frame(f.m, f.world(a, c), fx["yaw"], f.y), 1.0, 0.6, sy - 0.04, "steel", t=0.04)
                chair(f, a, c - 0.6, "blue", facing=-1)
    elif k == "stage":
        f.box(0, 0, 0, sa, sc, sy, "wood")
        f.box(0, sc / 2 + 0.3, 0, sa, 0.6, sy / 2, "wood_dark")
        f.box(0, -sc / 2 + 0.1, sy, sa, 0.1, 2.2, "red")
        f.box(0, -sc / 2 + 0.2, sy + 1.8, sa * 0.4, 0.05, 0.5, "police_gold")
    elif k == "crates":
        f.box(-0.75, -0.6, 0, 1.4, 1.4, 1.1, "wood")
        f.box(0.75, 0.6, 0, 1.4, 1.4, 1.1, "wood")
        f.box(-0.4, 0.2, 1.1, 1.3, 1.3, 1.1, "tan")
        for a, c in ((-0.75, -0.6), (0.75, 0.6)):
            f.box(a, c, 0.5, 1.42, 1.42, 0.1, "wood_dark")
    elif k == "racks":
        for c in (-sc / 2 + 0.1, -sc / 6, sc / 6, sc / 2 - 0.1):
            for s in (-1, 1):
                f.box(s * (sa / 2 - 0.05), c, 0, 0.1, 0.1, sy, "steel")
        for i in range(3):
            y = 0.2 + i * 1.1
            f.box(0, 0, y, sa, sc, 0.06, "orange")
            for j in range(4):
                f.box(0, -sc / 2 + (j + 0.5) * sc / 4, y + 0.06, sa * 0.8, sc / 5, 0.7, "tan" if (i + j) % 2 else "wood")
    elif k == "hospital_beds":
        for i in range(4):
            a = -sa / 2 + (i + 0.5) * sa / 4
            f.box(a, 0, 0, 1.0, sc, 0.5, "white")
            f.box(a, 0.2, 0.5, 1.0, sc * 0.7, 0.08, "medic_green")
            f.box(a, sc / 2 - 0.05, 0, 1.0, 0.08, 1.0, "steel")
            f.box(a + 0.8, 0, 0, 0.5, 0.5, 0.6, "cream")
    # kinds drawn elsewhere: the doors (models of their own), the ambulance (a car model), the ring road's barrier


def walls(mesh, b):
    colour = WALLS.get(b["name"], "wall_home")
    band = BANDS.get(b["name"])
    x0, z0, x1, z1 = b["rect"]
    for w in b["walls"]:
        h = w["height"]
        perimeter = (w["axis"] == "x" and w["at"] in (z0, z1)) or (w["axis"] == "z" and w["at"] in (x0, x1))
        f = Frame(mesh, (0, 0), 0)
        for (x, z, sx, sz) in T.wall_boxes(w):
            if w["kind"] == "fence":
                length = max(sx, sz)
                along = sx >= sz
                n = max(1, int(length / 2.0))
                for i in range(n + 1):
                    t = -length / 2 + i * length / n
                    px, pz = (x + t, z) if along else (x, z + t)
                    f.box(px, pz, 0, 0.1, 0.1, h, "fence")
                for y in (0.15, h - 0.1):
                    f.box(x, z, y, sx if along else 0.06, sz if not along else 0.06, 0.06, "fence")
                for i in range(int(length / 0.5)):
                    t = -length / 2 + (i + 0.5) * 0.5
                    px, pz = (x + t, z) if along else (x, z + t)
                    f.box(px, pz, 0.15, 0.03, 0.03, h - 0.2, "fence")
                continue
            if w["kind"] == "barrier":
                f.box(x, z, h - 0.35, sx, sz, 0.3, "chrome")
                length = max(sx, sz)
                for i in range(int(length / 4) + 1):
                    t = -length / 2 + i * 4
                    f.box(x + t if sx >= sz else x, z if sx >= sz else z + t, 0, 0.12, 0.12, h - 0.35, "steel")
                continue
            f.box(x, z, 0, sx, sz, h, colour)
            if perimeter and band:
                f.box(x, z, h - 0.45, sx + 0.04, sz + 0.04, 0.3, band)
            if perimeter and max(sx, sz) > 3.0 and b["name"] not in ("warehouse",):
                # Windows every 3 m, through the wall, seen from both sides.
                length = max(sx, sz)
                n = int((length - 1.0) / 3.0)
                for i in range(n):
                    t = -length / 2 + (length - 3.0 * n) / 2 + 3.0 * i + 1.5
                    if sx > sz:
                        f.box(x + t, z, 1.0, 1.4, sz + 0.04, 1.0, "window")
                    else:
                        f.box(x, z + t, 1.0, sx + 0.04, 1.4, 1.0, "window")
        # The wall over the doorways.
        for (x, z, sx, sz, y0, y1) in T.lintel_boxes(w):
            f.box(x, z, y0, sx, sz, y1 - y0, colour)
            if perimeter and band:
                f.box(x, z, h - 0.45, sx + 0.04, sz + 0.04, 0.3, band)


def signs(mesh, b):
    """What a building is, on a board standing on its front wall over the way in: the hospital's
    red cross, the police station's badge."""
    f = Frame(mesh, (0, 0), 0)
    if b["name"] == "hospital":
        x, z = -83.0, 22.0
        f.box(x, z - 0.05, 2.6, 2.4, 0.12, 1.3, "white")
        f.box(x, z - 0.12, 2.75, 0.35, 0.04, 1.0, "red")
        f.box(x, z - 0.12, 3.075, 1.0, 0.04, 0.35, "red")
    elif b["name"] == "station":
        x, z = 28.5, -43.5
        f.box(x, z - 0.05, 3.2, 4.0, 0.12, 0.9, "police_navy")
        f.box(x, z - 0.12, 3.35, 0.5, 0.04, 0.6, "police_gold")
        f.box(x, z - 0.12, 3.3, 0.3, 0.04, 0.1, "police_gold")
        for s in (-1, 1):
            f.box(x + s * 1.2, z - 0.12, 3.6, 1.4, 0.04, 0.12, "white")
            f.box(x + s * 1.2, z - 0.12, 3.4, 1.4, 0.04, 0.12, "white")


def floors(mesh, b):
    f = Frame(mesh, (0, 0), 0)
    for r in b["rooms"]:
        mat = FLOORS.get(r["floor"])
        if not mat:
            continue
        x0, z0, x1, z1 = r["rect"]
        if b["name"] == "ring_road":
            # In two pieces either side of the street x 0, whose top it would fight with.
            for a, c in ((x0, -4.0), (4.0, x1)):
                f.box((a + c) / 2, (z0 + z1) / 2, 0.005, c - a, z1 - z0, 0.02, mat)
            for i in range(int((x1 - x0) / 6)):
                x = x0 + 3 + i * 6
                if abs(x) > 5:
                    f.box(x, (z0 + z1) / 2, 0.025, 3.0, 0.18, 0.005, "white")
            for z in (z0 + 0.4, z1 - 0.4):
                for a, c in ((x0, -4.0), (4.0, x1)):
                    f.box((a + c) / 2, z, 0.025, c - a, 0.14, 0.005, "white")
            continue
        f.box((x0 + x1) / 2, (z0 + z1) / 2, 0.005, x1 - x0, z1 - z0, 0.02, mat)


def courthouse(mesh, b):
    """A stone hall on a podium, its portico of columns and its pediment facing the street to
    the north, steps down to the pavement: the one building in town that looks its age."""
    f = Frame(mesh, (0, 0), 0)
    x0, z0, x1, z1 = b["rect"]
    cx = (x0 + x1) / 2
    front = z1 - 1.0                     # the podium's front edge, the steps below it
    top = 0.45
    f.box(cx, (z0 + front) / 2, 0, x1 - x0, front - z0, top, "stone")
    for k, depth in ((1, 1.0), (2, 2 / 3)):
        f.box(cx, front + depth / 2, 0, x1 - x0 - 2.0, depth, top * k / 3, "stone")
    hall_front = front - 1.6
    hx0, hx1, hz0 = x0 + 0.5, x1 - 0.5, z0 + 0.5
    height = 6.2
    f.box(cx, (hz0 + hall_front) / 2, top, hx1 - hx0, hall_front - hz0, height - top, "wall_court")
    # Tall windows down the sides and the great door under the portico.
    for i in range(3):
        z = hz0 + 1.6 + i * (hall_front - hz0 - 3.2) / 2
        for x in (hx0, hx1):
            f.box(x, z, 1.4, 0.06, 1.2, 3.0, "window")
    for x in (cx - 3.8, cx + 3.8):
        f.box(x, hall_front, 1.4, 1.2, 0.06, 3.0, "window")
    f.box(cx, hall_front, top, 2.4, 0.08, 3.4, "wood_dark")
    f.box(cx, hall_front + 0.02, top + 3.6, 1.6, 0.06, 0.4, "police_gold")
    # The portico: six columns with their bases and capitals, the beam over them.
    n = 6
    span = hx1 - hx0 - 1.0
    column_z = front - 0.6
    for i in range(n):
        x = hx0 + 0.5 + i * span / (n - 1)
        f.box(x, column_z, top, 0.8, 0.8, 0.25, "stone")
        f.cyl(x, column_z, top + 0.25, 0.3, height - top - 0.55, "stone", 10)
        f.box(x, column_z, height - 0.3, 0.8, 0.8, 0.3, "stone")
    f.box(cx, (hall_front + front) / 2 - 0.05, height, hx1 - hx0 + 0.4, front - hall_front + 0.3, 0.6, "stone")
    # The roof: its ridge runs back from the pediment over the portico.
    mesh.gable(hx0 - 0.2, hx1 + 0.2, hz0 - 0.2, front - 0.4, height + 0.6, 1.7, "slate")
    mesh.gable(hx0 - 0.2, hx1 + 0.2, front - 0.4, front + 0.15, height + 0.6, 1.7, "stone")


def roofs(mesh, b):
    f = Frame(mesh, (0, 0), 0)
    x0, z0, x1, z1 = b["rect"]
    if b.get("style") == "courthouse":
        courthouse(mesh, b)
        return
    if b["name"] == "warehouse":
        # The dark hall: a roof keeps the sun out; ridge lights in a row.
        f.box((x0 + x1) / 2, (z0 + z1) / 2, 5.0, x1 - x0 + 0.6, z1 - z0 + 0.6, 0.25, "steel")
        f.box((x0 + x1) / 2, (z0 + z1) / 2, 5.25, x1 - x0, 2.0, 0.6, "wall_warehouse")
    for rect, h in b.get("solid", []):
        rx0, rz0, rx1, rz1 = rect
        colours = ["orange", "sky"]
        width = (rx1 - rx0) / 2
        for i in range(2):
            a, c = rx0 + i * width, rx0 + (i + 1) * width
            f.box((a + c) / 2, (rz0 + rz1) / 2, 0, width - 0.05, rz1 - rz0, h, "wall_shop")
            f.box((a + c) / 2, rz1 + 0.6, 2.4, width - 0.4, 1.2, 0.08, colours[i])      # the awning
            f.box((a + c) / 2, rz1 + 0.02, 0.3, width - 1.6, 0.05, 1.9, "glass")        # the shop window
            f.box((a + c) / 2, rz1 + 0.03, h - 1.0, width - 1.0, 0.05, 0.6, colours[i])  # the sign
        f.box((rx0 + rx1) / 2, (rz0 + rz1) / 2, h, rx1 - rx0 + 0.2, rz1 - rz0 + 0.2, 0.2, "roof")


def build_building(name):
    b = T.building(name)
    x0, z0, x1, z1 = b["rect"]
    mesh = Mesh(((x0 + x1) / 2, (z0 + z1) / 2))
    floors(mesh, b)
    walls(mesh, b)
    signs(mesh, b)
    roofs(mesh, b)
    for fx in T.FIXTURES.get(b["place"], []):
        if fx["id"] or fx["kind"] in ("ambulance", "barrier_line"):
            continue
        if not inside_building(fx, b):
            continue
        fixture(mesh, fx)
    return mesh.save(name)


def inside_building(fx, b):
    """A place's fixtures go into the model of the building (or ground) they stand in."""
    x, z = fx["at"]
    owners = [o for o in T.BUILDINGS if o["place"] == b["place"]]
    for o in owners:
        ox0, oz0, ox1, oz1 = o["rect"]
        if ox0 - 1.5 <= x <= ox1 + 1.5 and oz0 - 1.5 <= z <= oz1 + 1.5:
            return o is b
    return b is owners[0]


def build_door(kind):
    """A door turning about its hinge: the origin, the door reaching along +X (its right)."""
    fx = next(f for fs in T.FIXTURES.values() for f in fs if f["kind"] == kind)
    sa, sy, sc = fx["size"]
    mesh = Mesh((0, 0))
    f = Frame(mesh, (0, 0), 0)
    if kind == "swing_seat":
        # Hangs from its origin (the bar), the seat lying along the bar, 0.45 m over the ground.
        drop = T.SWING_PIVOT - 0.45
        f.box(0, 0, -drop, sa, sc, 0.05, "black")
        for t in (-1, 1):
            f.box(0, t * (sc / 2 - 0.03), -drop + 0.05, 0.025, 0.025, drop - 0.05, "chrome")
        return mesh.save(kind)
    if kind == "jail_door":
        f.box(sa / 2, 0, 0, sa, sc, 0.08, "steel")
        f.box(sa / 2, 0, sy - 0.08, sa, sc, 0.08, "steel")
        f.box(sa / 2, 0, sy / 2, sa, sc, 0.06, "steel")
        for i in range(int(sa / 0.18) + 1):
            f.box(0.04 + i * (sa - 0.08) / int(sa / 0.18), 0, 0, 0.04, 0.04, sy, "charcoal")
        f.box(sa - 0.25, sc / 2 + 0.03, 1.0, 0.18, 0.06, 0.25, "police_gold")
    elif kind == "gate":
        f.box(0, 0, 0, 0.15, 0.15, sy + 0.2, "fence")
        f.box(sa / 2, 0, sy - 0.08, sa, 0.08, 0.08, "green")
        f.box(sa / 2, 0, 0.1, sa, 0.08, 0.08, "green")
        for i in range(int(sa / 0.2)):
            f.box(0.1 + i * 0.2, 0, 0.1, 0.03, 0.03, sy - 0.15, "green")
    else:
        colour = {"fridge_door": "white", "oven_door": "black", "wardrobe_door": "wood"}[kind]
        f.box(sa / 2, 0, 0, sa, sc, sy, colour)
        if kind == "oven_door":
            f.box(sa / 2, sc / 2 + 0.005, 0.12, sa * 0.7, 0.01, sy * 0.55, "glass")
        handle = {"fridge_door": (sa - 0.08, 0.6, 0.6), "oven_door": (sa / 2, sy - 0.08, 0.03),
                  "wardrobe_door": (sa - 0.08, 0.8, 0.4)}[kind]
        if kind == "oven_door":
            f.box(handle[0], sc / 2 + 0.03, handle[1], sa * 0.7, 0.03, handle[2], "chrome")
        else:
            f.box(handle[0], sc / 2 + 0.03, handle[1], 0.03, 0.03, handle[2], "chrome")
    return mesh.save(kind)


# --- The plain houses that fill the blocks --------------------------------------------
# 12 m square, their front (+Z) with the door; two storeys under a pitched roof, or three and
# four as flats with a flat roof behind a parapet. STOREY metres a storey (the scene sizes
# their colliders from it).
HOUSE_SIZE = 12.0
STOREY = 3.0


def build_house(colour, storeys):
    mesh = Mesh((0, 0))
    f = Frame(mesh, (0, 0), 0)
    w, h = HOUSE_SIZE, storeys * STOREY
    wall = "house_" + colour
    trim = {"cream": "wood", "brick": "cream", "blue": "white"}[colour]
    f.box(0, 0, 0, w + 0.2, w + 0.2, 0.5, "concrete")                      # the plinth
    f.box(0, 0, 0.5, w, w, h - 0.5, wall)
    for k in range(storeys):
        y = k * STOREY + 1.0
        for i in range(4):
            t = -w / 2 + 1.5 + i * (w - 3.0) / 3
            for side in (-1, 1):
                if not (k == 0 and side == 1 and i in (1, 2)):
                    f.box(t, side * (w / 2 + 0.02), y, 1.4, 0.06, 1.4, "window")     # front and back
                f.box(side * (w / 2 + 0.02), t, y, 0.06, 1.4, 1.4, "window")         # the sides
        f.box(0, 0, (k + 1) * STOREY - 0.15, w + 0.12, w + 0.12, 0.15, trim)       # the band at each floor
    f.box(0, w / 2 + 0.03, 0.5, 1.6, 0.06, 2.2, "wood_dark")                       # the door
    f.box(0, w / 2 + 0.7, 2.8, 2.4, 1.4, 0.12, trim)                               # its canopy
    if storeys <= 2:
        # A pitched roof, its ridge along X, eaves out over the walls.
        mesh.gable(-w / 2 - 0.4, w / 2 + 0.4, -w / 2 - 0.4, w / 2 + 0.4, h, 3.2, "roof")
        f.box(w / 4, -w / 6, h, 1.0, 1.0, 3.4, "brick")                          # the chimney
    else:
        f.box(0, 0, h, w, w, 0.6, trim)                                            # the parapet
        f.box(0, 0, h + 0.05, w - 0.6, w - 0.6, 0.6, "slate")
        f.box(-w / 4, w / 5, h + 0.6, 2.0, 2.0, 1.2, "steel")                     # the roof's plant room
    return mesh.save("house_%s_%d" % (colour, storeys))


def build_tree(kind):
    """A street tree: a trunk under a stepped crown ("round"), or a pine's stacked cones ("pine")."""
    mesh = Mesh((0, 0))
    f = Frame(mesh, (0, 0), 0)
    f.cyl(0, 0, 0, 0.22, 2.2, "trunk", 7)
    # The crown is one convex solid (no tiers with faces inside it), so the follow camera
    # passing through a tree's leaves sees nothing drawn from within.
    if kind == "pine":
        mesh.lathe((0, 0), [(1.2, 0.9), (1.5, 1.6), (3.2, 1.05), (4.6, 0.45), (5.6, 0.05)],
                   ["hedge_dark", "hedge_dark", "leaf", "hedge_dark"], 8)
    else:
        mesh.lathe((0, 0), [(1.7, 0.7), (2.3, 1.45), (3.3, 1.65), (4.3, 1.3), (5.0, 0.5)],
                   ["hedge", "leaf", "leaf", "hedge"], 9)
    return mesh.save("tree_" + kind)


def build_street(kind):
    """Street furniture: a lamp post ("lamp_post", its lantern at 4.2..4.8 m where the night's glow
    shows) or the traffic light of a crossing corner ("traffic_light", its lamps facing +Z)."""
    mesh = Mesh((0, 0))
    f = Frame(mesh, (0, 0), 0)
    if kind == "lamp_post":
        f.cyl(0, 0, 0, 0.14, 0.5, "charcoal", 8)
        f.cyl(0, 0, 0.5, 0.07, 3.7, "charcoal", 8)
        f.cyl(0, 0, 4.2, 0.2, 0.05, "charcoal", 8)
        f.box(0, 0, 4.25, 0.28, 0.28, 0.45, "head_white")
        f.cyl(0, 0, 4.7, 0.3, 0.1, "charcoal", 8)
        f.cyl(0, 0, 4.8, 0.08, 0.12, "charcoal", 6)
    else:
        f.cyl(0, 0, 0, 0.12, 0.3, "charcoal", 8)
        f.cyl(0, 0, 0.3, 0.06, 2.4, "grey", 8)
        f.box(0, 0.05, 2.3, 0.32, 0.26, 0.95, "black")
        for k, mat in enumerate(("green", "yellow", "red")):
            f.box(0, 0.185, 2.4 + k * 0.3, 0.18, 0.02, 0.18, mat)
            f.box(0, 0.22, 2.5 + k * 0.3, 0.24, 0.1, 0.03, "black")     # the visors
        f.box(0, -0.1, 1.1, 0.2, 0.1, 0.26, "yellow")                   # the crossing's button box
    return mesh.save(kind)


# --- Level props ------------------------------------------------------------------
# What a level adds to the town (cover, furniture, the things a task handles), each a model
# of its own under props/, its origin on the ground (or the table) under its middle, its
# front +Z. One draw each, like the buildings.

def prop_hedge(f):
    """A clipped hedge 16 m long along X, 1 m thick, 1.4 m high."""
    f.box(0, 0, 0, 16.0, 0.9, 0.25, "hedge_dark")
    f.box(0, 0, 0.25, 16.0, 1.0, 0.85, "hedge")
    for i in range(10):
        a = -7.2 + i * 1.6
        f.box(a, 0.02 * (i % 3 - 1), 1.1, 1.7, 0.92, 0.22 + 0.08 * (i % 3), "hedge" if i % 2 else "leaf")


def prop_bush(f):
    """A round shrub 2.2 m across and 1.4 m high, big enough for a child to crouch behind."""
    f.m.lathe(f.world(0, 0), [(0, 0.9), (0.2, 1.05), (0.7, 1.1), (1.1, 0.9), (1.4, 0.5)],
              ["hedge_dark", "hedge", "leaf", "hedge"], 9)
    for a, c, r in ((0.6, 0.5, 0.45), (-0.55, 0.45, 0.4), (0.1, -0.7, 0.45)):
        f.cyl(a, c, 0.6, r, 0.55, "leaf", 7)


def prop_trophy(f):
    """A gold cup on a dark plinth, 0.42 m high."""
    f.box(0, 0, 0, 0.2, 0.2, 0.08, "wood_dark")
    f.cyl(0, 0, 0.08, 0.035, 0.12, "police_gold", 8)
    f.cyl(0, 0, 0.2, 0.06, 0.04, "gold_dark", 8)
    f.cyl(0, 0, 0.24, 0.1, 0.15, "police_gold", 10)
    f.cyl(0, 0, 0.39, 0.115, 0.03, "gold_dark", 10)
    for s in (-1, 1):
        f.box(s * 0.13, 0, 0.27, 0.04, 0.03, 0.1, "police_gold")


def prop_award_table(f):
    """A small table 0.9 x 0.6, 0.8 high, under a navy cloth with a gold edge."""
    f.box(0, 0, 0.05, 0.9, 0.6, 0.75, "police_navy")
    f.box(0, 0, 0.76, 0.92, 0.62, 0.04, "police_navy")
    f.box(0, 0.301, 0.6, 0.9, 0.02, 0.05, "police_gold")
    f.box(0, 0, 0, 0.8, 0.5, 0.05, "wood_dark")


def prop_garden_table(f):
    """The family's table on the lawn (1.4 x 2.4, its length along Z) with a chair where each
    of them sits in the last evening: the husband at the south end, the mother at the north
    end, the daughter on the west side and the little one on the east."""
    f.box(0, 0, 0.72, 1.4, 2.4, 0.06, "wood")
    legs(f, 1.4, 2.4, 0.72, "wood_dark")
    f.box(0, 0, 0.78, 1.0, 2.0, 0.01, "white")          # the cloth
    for (a, c, yaw) in ((0, -2.5, 0), (0, 3.0, 180), (-1.3, 0.5, 90), (1.3, 0.0, -90)):
        chair(Frame(f.m, f.world(a, c), yaw, f.y), 0, -0.05, "wood_dark")


def prop_cone(f):
    """A traffic cone 0.6 m high on its square foot."""
    f.box(0, 0, 0, 0.36, 0.36, 0.04, "black")
    y = 0.04
    for r, h, mat in ((0.15, 0.14, "cone"), (0.12, 0.12, "white"), (0.095, 0.14, "cone"), (0.07, 0.08, "white"),
                      (0.045, 0.08, "cone")):
        f.cyl(0, 0, y, r, h, mat, 10)
        y += h


def prop_bomb(f):
    """A case with its timer and a bundle of wires over the top (the removable part sits on
    it at (0.18, 0.41) in the level)."""
    f.box(0, 0, 0, 0.7, 0.45, 0.4, "charcoal")
    f.box(0, 0, 0.4, 0.72, 0.47, 0.03, "black")
    f.box(-0.15, 0.226, 0.12, 0.28, 0.02, 0.14, "black")     # the timer's face
    f.box(-0.15, 0.238, 0.15, 0.22, 0.01, 0.08, "siren_red")
    for k, mat in enumerate(("red", "blue", "yellow")):
        f.box(-0.02, -0.1 + 0.1 * k, 0.43, 0.5, 0.025, 0.025, mat)
    for s in (-1, 1):
        f.box(s * 0.27, 0, 0.43, 0.08, 0.3, 0.06, "steel")  # the clamps


def prop_bomb_part(f):
    """The part the defusal pulls out: a small box with its red light on top (origin at its middle)."""
    f.box(0, 0, -0.07, 0.18, 0.18, 0.11, "steel")
    f.cyl(0, 0, 0.04, 0.045, 0.04, "siren_red", 8)


def prop_fingerprint_kit(f):
    """An open case with its brush and a print card."""
    f.box(0, 0, 0, 0.5, 0.35, 0.2, "police_black")
    f.box(0, 0, 0.2, 0.46, 0.31, 0.02, "police_light")
    f.box(0, -0.18, 0.2, 0.5, 0.03, 0.3, "police_black")     # the open lid, standing up behind
    f.box(0.1, 0.03, 0.22, 0.2, 0.04, 0.04, "wood")           # the brush's handle
    f.box(0.23, 0.03, 0.22, 0.06, 0.06, 0.05, "black")        # its bristles
    f.box(-0.12, 0.02, 0.22, 0.15, 0.2, 0.01, "paper")
    f.box(-0.12, 0.04, 0.231, 0.06, 0.06, 0.004, "charcoal")  # the print


def prop_badge(f):
    """Her police badge: a gold shield on a leather wallet, lying flat."""
    f.box(0, 0, 0, 0.22, 0.28, 0.02, "brown")
    f.cyl(0, 0.02, 0.02, 0.07, 0.015, "police_gold", 6)
    f.box(0, -0.07, 0.02, 0.06, 0.05, 0.015, "police_gold")


def prop_keys(f):
    """A car key with its fob and a ring of two keys, lying flat."""
    f.box(0, 0, 0, 0.06, 0.09, 0.025, "black")
    f.box(0, 0.02, 0.025, 0.03, 0.03, 0.004, "red")
    f.cyl(0, -0.06, 0, 0.025, 0.008, "chrome", 8)
    f.box(0.04, -0.08, 0, 0.08, 0.015, 0.006, "chrome")
    f.box(-0.03, -0.1, 0, 0.015, 0.07, 0.006, "police_gold")


def prop_school_bag(f):
    """The son's school bag, 0.4 wide, standing up, its flap and straps."""
    f.box(0, 0, 0, 0.4, 0.2, 0.38, "blue")
    f.box(0, 0.1, 0.12, 0.4, 0.02, 0.27, "sky")
    f.box(0, 0.03, 0.36, 0.4, 0.16, 0.03, "sky")
    for s in (-1, 1):
        f.box(s * 0.12, -0.11, 0.05, 0.05, 0.02, 0.3, "police_black")


def prop_school_bag_open(f):
    """The school bag standing open, its flap thrown back."""
    f.box(0, 0, 0, 0.4, 0.2, 0.36, "blue")
    f.box(0, 0, 0.34, 0.36, 0.16, 0.02, "police_black")       # the dark inside
    f.box(0, -0.13, 0.3, 0.4, 0.03, 0.3, "sky")
    for s in (-1, 1):
        f.box(s * 0.12, -0.11, 0.05, 0.05, 0.02, 0.25, "police_black")


def prop_books(f):
    """A pile of school books, 0.4 x 0.3."""
    for k, (mat, da) in enumerate((("green", 0), ("red", 0.02), ("yellow", -0.015), ("blue", 0.01))):
        f.box(da, 0, 0.038 * k, 0.38 - 0.02 * k, 0.28, 0.035, mat)
        f.box(da + 0.005, 0.005, 0.038 * k + 0.004, 0.36 - 0.02 * k, 0.27, 0.028, "paper")


def prop_laundry_basket(f):
    """A woven basket 0.5 x 0.7, 0.6 high."""
    f.box(0, 0, 0, 0.5, 0.7, 0.04, "tan")
    for s in (-1, 1):
        f.box(s * 0.23, 0, 0, 0.04, 0.7, 0.6, "tan")
        f.box(0, s * 0.33, 0, 0.5, 0.04, 0.6, "tan")
    for y in (0.15, 0.3, 0.45):
        f.box(0, 0, y, 0.52, 0.72, 0.03, "wood")


def prop_kettle(f):
    """A kettle 0.25 m high on the hob: its body, lid, spout and handle."""
    f.cyl(0, 0, 0, 0.1, 0.18, "chrome", 10)
    f.cyl(0, 0, 0.18, 0.06, 0.03, "black", 8)
    f.box(0.13, 0, 0.07, 0.08, 0.04, 0.04, "chrome")         # the spout
    f.box(-0.02, 0, 0.24, 0.12, 0.03, 0.02, "black")         # the handle over the top
    for s in (-1, 1):
        f.box(-0.02 + s * 0.055, 0, 0.19, 0.02, 0.03, 0.05, "black")


def prop_pan(f):
    """A frying pan 0.3 across with its long handle to the front right."""
    f.cyl(0, 0, 0, 0.15, 0.01, "charcoal", 12)
    f.cyl(0, 0, 0.01, 0.16, 0.04, "black", 12)
    f.cyl(0, 0, 0.012, 0.14, 0.03, "charcoal", 12)           # the cooking face, just inside the rim
    f.box(0.26, 0.06, 0.03, 0.22, 0.03, 0.025, "wood_dark")


def prop_fried_eggs(f):
    """Two eggs frying, 0.24 across."""
    for a, c in ((-0.05, 0.02), (0.06, -0.03)):
        f.cyl(a, c, 0, 0.065, 0.01, "white", 9)
        f.cyl(a + 0.01, c, 0.01, 0.025, 0.012, "yellow", 7)


def prop_eggs_and_bread(f):
    """Out of the fridge: half a loaf and three eggs in a box."""
    f.box(-0.06, 0, 0, 0.16, 0.1, 0.08, "tan")
    f.box(-0.06, 0, 0.08, 0.15, 0.1, 0.015, "brown")
    f.box(0.08, 0, 0, 0.1, 0.14, 0.03, "grey")
    for c in (-0.04, 0, 0.04):
        f.cyl(0.08, c, 0.03, 0.018, 0.035, "cream", 6)


def prop_plated_breakfast(f):
    """Breakfast on a plate 0.3 across: two fried eggs and two slices of toast."""
    f.cyl(0, 0, 0, 0.15, 0.015, "white", 14)
    f.cyl(0, 0, 0.012, 0.12, 0.006, "cream", 14)
    for a, c in ((-0.04, 0.04), (0.04, 0.05)):
        f.cyl(a, c, 0.018, 0.045, 0.006, "white", 8)
        f.cyl(a, c, 0.024, 0.017, 0.008, "yellow", 6)
    for k, (a, c) in enumerate(((-0.03, -0.06), (0.05, -0.05))):
        f.box(a, c, 0.018 + 0.012 * k, 0.08, 0.08, 0.012, "tan")


def prop_juice_bottle(f):
    """A bottle of orange juice 0.3 m high: the juice, its label and cap."""
    f.cyl(0, 0, 0, 0.05, 0.2, "orange", 8)
    f.cyl(0, 0, 0.06, 0.052, 0.08, "white", 8)               # the label
    f.cyl(0, 0, 0.2, 0.03, 0.07, "orange", 8)
    f.cyl(0, 0, 0.27, 0.022, 0.03, "green", 8)


def prop_juice_glass(f):
    """A glass of juice, 0.12 m high."""
    f.cyl(0, 0, 0, 0.035, 0.01, "police_light", 8)
    f.cyl(0, 0, 0.01, 0.034, 0.09, "orange", 8)
    f.cyl(0, 0, 0.1, 0.037, 0.02, "police_light", 8)


def prop_signpost(f):
    """A direction sign 2.6 m high, its board facing +Z, its arrow pointing to the reader's left
    (the sign's +X: a reader in front looks along -Z)."""
    f.cyl(0, 0, 0, 0.05, 2.6, "grey", 8)
    f.box(0.55, 0.04, 1.9, 1.3, 0.04, 0.5, "police_navy")
    f.box(0.5, 0.065, 2.1, 0.8, 0.02, 0.1, "white")                  # the arrow's shaft
    for k in range(4):
        # Its head: bars growing from the tip at the far end to the shaft.
        h = 0.04 + 0.06 * k
        f.box(0.95 - 0.04 * k, 0.065, 2.15 - h / 2, 0.05, 0.02, h, "white")
    f.box(0.55, 0.065, 1.95, 0.9, 0.02, 0.06, "police_gold")         # the courthouse's gold line


def prop_street_bench(f):
    """A street bench 1.8 m long facing +Z, on two iron legs."""
    f.box(0, 0, 0.42, 1.8, 0.45, 0.05, "wood")
    f.box(0, -0.22, 0.5, 1.8, 0.05, 0.4, "wood")
    for s in (-1, 1):
        f.box(s * 0.75, -0.05, 0, 0.08, 0.5, 0.42, "charcoal")
        f.box(s * 0.75, -0.22, 0.42, 0.08, 0.06, 0.5, "charcoal")


def prop_litter_bin(f):
    """A green litter bin 0.9 m high on its post."""
    f.cyl(0, 0, 0, 0.04, 0.3, "charcoal", 6)
    f.cyl(0, 0, 0.3, 0.22, 0.55, "green", 10)
    f.cyl(0, 0, 0.85, 0.24, 0.05, "charcoal", 10)


def prop_cap(colour):
    def build(f):
        """A child's cap, 0.22 across: its crown and a brim to the front."""
        f.cyl(0, 0, 0, 0.11, 0.06, colour, 10)
        f.cyl(0, 0, 0.06, 0.09, 0.04, colour, 10)
        f.box(0, 0.13, 0, 0.16, 0.1, 0.015, "white")
    return build


def prop_towel(width, height, colour, rail):
    def build(f):
        """A towel folded over a bar on the wall (the wall behind it, -Z): the front fall to its
        origin, a shorter fall behind and two stripes near the hem."""
        f.box(0, 0, 0, width, 0.02, height, colour)
        f.box(0, -0.04, height * 0.35, width, 0.02, height * 0.65, colour)
        f.box(0, -0.02, height, width, 0.06, 0.025, colour)
        for y in (0.05, 0.09):
            f.box(0, 0.012, y, width, 0.004, 0.02, "white")
        if rail:
            f.box(0, -0.02, height - 0.02, width + 0.1, 0.025, 0.025, "chrome")
            for s in (-1, 1):
                f.box(s * (width / 2 + 0.04), -0.05, height - 0.03, 0.025, 0.06, 0.045, "chrome")
    return build


def prop_soap(f):
    """A pink bar of soap on its dish, 0.16 x 0.2."""
    f.box(0, 0, 0, 0.16, 0.2, 0.012, "white")
    f.box(0, 0, 0.012, 0.1, 0.14, 0.03, "pink")
    f.box(0, 0, 0.042, 0.08, 0.12, 0.008, "pink")


def prop_toothbrush_cup(f):
    """A cup with two toothbrushes standing in it, 0.22 m high."""
    f.cyl(0, 0, 0, 0.035, 0.09, "teal", 8)
    for a, mat in ((-0.012, "coral"), (0.014, "sky")):
        f.box(a, 0.005, 0.02, 0.012, 0.012, 0.17, mat)
        f.box(a, 0.005, 0.19, 0.014, 0.016, 0.03, mat)
        f.box(a, 0.016, 0.19, 0.012, 0.01, 0.028, "white")     # the bristles, facing out


def prop_toothbrush(f):
    """One toothbrush held at the mouth, 0.18 long along X, its head at +X with the bristles to
    the front; its origin at its middle."""
    f.box(-0.02, 0, -0.006, 0.14, 0.012, 0.012, "sky")
    f.box(0.07, 0, -0.007, 0.04, 0.014, 0.014, "sky")
    f.box(0.07, 0.012, -0.006, 0.035, 0.012, 0.012, "white")


def prop_folded(bottom, top, stripe):
    def build(f):
        """Clothes folded in a pile 0.5 x 0.36: trousers under a shirt with its collar."""
        f.box(0, 0, 0, 0.5, 0.36, 0.05, bottom)
        f.box(0, -0.01, 0.05, 0.46, 0.32, 0.045, top)
        f.box(0, 0.12, 0.095, 0.16, 0.05, 0.012, stripe)        # the collar
        for a in (-0.12, 0.12):
            f.box(a, -0.01, 0.095, 0.03, 0.32, 0.004, stripe)   # the stripes (or seams) down the shirt
    return build


def prop_dress_hanger(f):
    """A red dress on its hanger, hooked on the wardrobe's front (behind it, -Z): 1.0 m from
    the hem to the hook."""
    t0, t1 = -0.02, 0.02
    f.side([(-0.11, 0.5), (0.11, 0.5), (0.15, 0.88), (0.06, 0.9), (-0.06, 0.9), (-0.15, 0.88)], t0, t1, "red")
    f.side([(-0.25, 0.0), (0.25, 0.0), (0.12, 0.46), (-0.12, 0.46)], t0 - 0.01, t1 + 0.01, "red")
    f.box(0, 0, 0.45, 0.25, 0.065, 0.06, "white")                # the sash at the waist
    f.side([(-0.19, 0.88), (0.19, 0.88), (0.0, 0.95)], -0.008, 0.008, "wood_dark")
    f.box(0, 0, 0.95, 0.012, 0.012, 0.05, "chrome")
    f.box(0, -0.012, 0.99, 0.012, 0.036, 0.012, "chrome")        # the hook, over the top


def prop_bath_mat(f):
    """A bath mat 0.5 x 0.8 with a white border."""
    f.box(0, 0, 0, 0.5, 0.8, 0.012, "white")
    f.box(0, 0, 0.012, 0.42, 0.72, 0.006, "teal")


def prop_toilet_lid(up):
    def build(f):
        """The toilet's lid, 0.45 across and 0.5 long: lying shut (its length along +Z, the hinge
        at -Z) or standing up against the cistern (its face to the front)."""
        if up:
            pts = [(0.225 * math.cos(2 * math.pi * i / 10), 0.25 + 0.25 * math.sin(2 * math.pi * i / 10))
                   for i in range(10)]
            f.side(pts, -0.015, 0.015, "white")
            f.box(0, -0.02, 0, 0.3, 0.02, 0.03, "chrome")
        else:
            f.cyl(0, 0, 0, 0.225, 0.03, "white", 10, rz=0.25)
            f.box(0, -0.25, 0, 0.3, 0.03, 0.02, "chrome")
    return build


def prop_newspaper(f):
    """A folded newspaper 0.35 x 0.25 on the floor: a headline and columns."""
    f.box(0, 0, 0, 0.35, 0.25, 0.012, "paper")
    f.box(0, 0.08, 0.012, 0.3, 0.04, 0.003, "charcoal")
    for a in (-0.1, 0.0, 0.1):
        f.box(a, -0.03, 0.012, 0.08, 0.13, 0.002, "grey")


def prop_race_post(f):
    """A finish post 2 m high, white with red bands, on a square foot."""
    f.box(0, 0, 0, 0.32, 0.32, 0.06, "charcoal")
    rings = [(0.06, 0.07), (0.5, 0.07), (0.75, 0.07), (1.2, 0.07), (1.45, 0.07), (1.8, 0.07), (2.0, 0.07)]
    f.m.lathe(f.world(0, 0), [(f.y + y, r) for y, r in rings], ["white", "red", "white", "red", "white", "red"], 8)


def prop_start_tape(f):
    """The start tape across the lanes, 4.4 m between two short posts, 0.9 m up, striped red and white."""
    for s in (-1, 1):
        f.box(s * 2.25, 0, 0, 0.2, 0.2, 0.04, "charcoal")
        f.cyl(s * 2.25, 0, 0.04, 0.04, 0.92, "white", 6)
    n = 8
    for k in range(n):
        f.box(-2.2 + 4.4 * (k + 0.5) / n, 0, 0.875, 4.4 / n, 0.02, 0.05, "red" if k % 2 else "white")


def prop_finish_line(f):
    """The finish line painted across the lanes: a white band 4.8 m long, its middle chequered."""
    f.box(0, 0, 0, 4.8, 0.3, 0.008, "white")
    for k in range(8):
        f.box(-1.05 + 0.3 * k, 0.075 if k % 2 else -0.075, 0.008, 0.3, 0.15, 0.002, "black")


def prop_race_flag(f):
    """The finish flag, 0.6 x 0.4, the same from both faces, on the post at its -X edge: two
    rings round the post."""
    f.side([(-0.3, 0.0), (0.3, 0.03), (0.3, 0.43), (-0.3, 0.4)], -0.01, 0.01, "green")
    f.side([(-0.3, 0.17), (0.3, 0.2), (0.3, 0.26), (-0.3, 0.23)], -0.014, 0.014, "white")
    for y in (0.05, 0.35):
        f.box(-0.3, 0, y, 0.04, 0.2, 0.03, "chrome")


def prop_exercise_mat(f):
    """The self-defence class's mat, 8 x 6 and 4 cm thick: blue, a red border and a yellow
    square in its middle."""
    f.box(0, 0, 0, 8.0, 6.0, 0.04, "blue")
    for s in (-1, 1):
        f.box(0, s * 2.85, 0.04, 8.0, 0.3, 0.004, "red")
        f.box(s * 3.85, 0, 0.04, 0.3, 5.4, 0.004, "red")
    f.box(0, 0, 0.04, 1.6, 1.6, 0.004, "yellow")


def prop_phone(f):
    """A phone 0.07 x 0.14, its screen to the front (+Z); its origin at its middle, for a hand to hold."""
    f.box(0, 0, -0.07, 0.07, 0.01, 0.14, "black")
    f.box(0, 0.006, -0.06, 0.06, 0.002, 0.115, "sky")
    f.box(0.02, -0.006, 0.045, 0.014, 0.002, 0.014, "charcoal")   # the camera, at the back


def prop_clothes_heap(f):
    """Washing heaped in a basket, 0.45 x 0.6: a few shirts, a towel and socks lying over one
    another (its origin inside the basket, the heap rising 0.2 above it)."""
    for a, c, y, sa, sc, h, mat in ((0, 0, 0, 0.42, 0.56, 0.08, "denim"), (-0.06, 0.08, 0.08, 0.3, 0.34, 0.05, "red"),
                                    (0.08, -0.1, 0.08, 0.26, 0.3, 0.045, "white"), (0.02, 0.0, 0.125, 0.22, 0.24, 0.04, "yellow"),
                                    (-0.1, -0.15, 0.125, 0.1, 0.18, 0.03, "coral"), (0.1, 0.16, 0.13, 0.16, 0.16, 0.035, "green"),
                                    (0.0, 0.02, 0.165, 0.12, 0.14, 0.03, "sky")):
        f.box(a, c, y, sa, sc, h, mat)


def prop_book(f):
    """One school book lying flat, 0.25 x 0.3 and 4 cm thick: its cover and its pages."""
    f.box(0, 0, 0, 0.25, 0.3, 0.006, "red")
    f.box(0, 0, 0.034, 0.25, 0.3, 0.006, "red")
    f.box(-0.122, 0, 0.006, 0.006, 0.3, 0.028, "red")          # the spine
    f.box(0.004, 0, 0.006, 0.238, 0.29, 0.028, "paper")


def prop_spatula(f):
    """A kitchen spatula 0.3 long lying along X, its blade at +X."""
    f.box(-0.07, 0, 0, 0.16, 0.025, 0.018, "black")
    f.box(0.035, 0, 0.004, 0.05, 0.012, 0.006, "steel")
    f.box(0.105, 0, 0.002, 0.09, 0.07, 0.004, "steel")


def prop_toast(f):
    """Two slices of toast, one leaning on the other, 0.2 across."""
    for a, c, y in ((-0.04, 0.0, 0.0), (0.05, 0.02, 0.012)):
        f.box(a, c, y, 0.11, 0.11, 0.012, "brown")
        f.box(a, c, y + 0.012, 0.095, 0.095, 0.002, "tan")


def prop_cash(f):
    """The notes from the cash machine, fanned out 0.3 across: three bundles with their bands."""
    for k, (a, c) in enumerate(((-0.08, 0.0), (0.0, 0.015), (0.08, -0.01))):
        f.box(a, c, 0.004 * k, 0.14, 0.07, 0.01, "green")
        f.box(a, c, 0.004 * k + 0.01, 0.02, 0.072, 0.002, "paper")


PROPS = {"hedge": prop_hedge, "bush": prop_bush, "trophy": prop_trophy, "award_table": prop_award_table,
         "garden_table": prop_garden_table, "cone": prop_cone, "bomb": prop_bomb, "bomb_part": prop_bomb_part,
         "fingerprint_kit": prop_fingerprint_kit, "badge": prop_badge, "keys": prop_keys,
         "school_bag": prop_school_bag, "school_bag_open": prop_school_bag_open, "books": prop_books, "laundry_basket": prop_laundry_basket,
         "kettle": prop_kettle, "pan": prop_pan, "fried_eggs": prop_fried_eggs, "eggs_and_bread": prop_eggs_and_bread,
         "plated_breakfast": prop_plated_breakfast, "juice_bottle": prop_juice_bottle, "juice_glass": prop_juice_glass,
         "signpost": prop_signpost, "street_bench": prop_street_bench, "litter_bin": prop_litter_bin,
         "cap_red": prop_cap("red"), "cap_blue": prop_cap("blue"), "cap_yellow": prop_cap("yellow"),
         "towel_rail": prop_towel(0.5, 0.6, "sky", True), "bath_towel": prop_towel(0.7, 0.5, "green", False),
         "soap": prop_soap, "toothbrush_cup": prop_toothbrush_cup, "toothbrush": prop_toothbrush,
         "pyjamas": prop_folded("purple", "pink", "white"), "day_clothes": prop_folded("denim", "red", "white"),
         "dress_hanger": prop_dress_hanger, "bath_mat": prop_bath_mat,
         "toilet_lid": prop_toilet_lid(False), "toilet_lid_up": prop_toilet_lid(True), "newspaper": prop_newspaper,
         "race_post": prop_race_post, "start_tape": prop_start_tape, "finish_line": prop_finish_line,
         "race_flag": prop_race_flag, "exercise_mat": prop_exercise_mat, "phone": prop_phone,
         "clothes_heap": prop_clothes_heap, "book": prop_book, "spatula": prop_spatula, "toast": prop_toast,
         "cash": prop_cash}


def prop_chicken():
    """A whole chicken on its plate, 0.45 long: body and drumsticks in the material "chicken", whose
    picture the roast task swaps from raw to roasted (UV-mapped from the side)."""
    skin = art.material("tan").copy()
    skin.name = "chicken"
    parts = [art.ball("body", 0.17, (0, 0, 0.15), skin, scale=(0.9, 1.25, 0.75), subdivisions=2)]
    for s in (-1, 1):
        parts.append(art.ball("thigh", 0.08, (s * 0.12, 0.1, 0.12), skin, scale=(1, 1.4, 1)))
        parts.append(art.cylinder("bone", 0.02, 0.1, (s * 0.14, 0.22, 0.16), art.material("cream"), rot=(70, 0, 0), segments=6))
    for w in (-1, 1):
        parts.append(art.ball("wing", 0.06, (w * 0.15, -0.08, 0.17), skin, scale=(0.6, 1.4, 0.7)))
    body = art.join(parts, "chicken")
    art.side_uvs(body)
    plate = art.cylinder("plate", 0.26, 0.025, (0, 0, 0.0125), art.material("white"), segments=16)
    return [body, plate]


def prop_football():
    """A football 0.4 across (the kicked ball's collider) centred on its origin: white with black patches."""
    white, black = art.material("white"), art.material("black")
    ball = art.ball("football", 0.2, (0, 0, 0), white, subdivisions=2)
    ball.data.materials.append(black)
    # The twelve corners of the first icosahedron are the patches' middles.
    phi = (1 + 5 ** 0.5) / 2
    corners = [(0, s1, s2 * phi) for s1 in (-1, 1) for s2 in (-1, 1)]
    corners += [(s1, s2 * phi, 0) for s1 in (-1, 1) for s2 in (-1, 1)]
    corners += [(s2 * phi, 0, s1) for s1 in (-1, 1) for s2 in (-1, 1)]
    corners = [tuple(c / math.sqrt(1 + phi * phi) for c in v) for v in corners]
    for poly in ball.data.polygons:
        n = poly.center.normalized()
        if max(n.x * c[0] + n.y * c[1] + n.z * c[2] for c in corners) > 0.95:
            poly.material_index = 1
    return [ball]


ART_PROPS = {"chicken": prop_chicken, "football": prop_football}


def build_prop(kind):
    mesh = Mesh((0, 0))
    PROPS[kind](Frame(mesh, (0, 0), 0))
    return mesh.save(kind)


# The station's roller door: its origin is the middle of the opening on the ground, its
# width along +X (its right), its front (+Z) the street side. The curtain is four panels of
# slats that roll up into the housing over the opening: in the clip "open" the curtain rises
# as one at a steady speed and each panel stops once it is inside the housing, where the
# panels stack out of sight; "closing" is the same backwards and "closed" holds it shut.
ROLLER_WIDTH = 6.0
ROLLER_HOUSING = 2.5      # the housing's underside: the clear height once the door is up
ROLLER_PANELS = 4
ROLLER_SECONDS = 2.0      # the clip files' length (assets/animation/props/roll_up, roll_down)


def build_roller_door():
    root = art.empty("roller_door")
    palette = Palette()
    frame = Mesh((0, 0), palette)
    f = Frame(frame, (0, 0), 0)
    w = ROLLER_WIDTH
    top = T.building("station")["walls"][0]["height"]
    # The housing fills the top of the opening and stands proud of the wall on both sides,
    # carrying the station's navy band across the doorway.
    f.box(0, -0.05, ROLLER_HOUSING, w + 0.3, 0.7, top - ROLLER_HOUSING, "steel")
    f.box(0, 0.31, 2.75, w + 0.3, 0.02, 0.3, "police_navy")
    f.box(0, -0.41, 2.75, w + 0.3, 0.02, 0.3, "police_navy")
    for s in (-1, 1):
        f.box(s * (w / 2 - 0.06), 0, 0, 0.12, 0.2, ROLLER_HOUSING, "charcoal")   # the guide rails
    frame.save("housing").parent = root
    panel_h = ROLLER_HOUSING / ROLLER_PANELS
    slats = 3
    fps = bpy.context.scene.render.fps
    end = int(round(ROLLER_SECONDS * fps))
    for i in range(ROLLER_PANELS):
        m = Mesh((0, 0), palette)
        p = Frame(m, (0, 0), 0)
        p.box(0, 0, 0, w - 0.2, 0.06, panel_h, "steel")
        for k in range(slats):
            # A groove at the foot of every slat, on both faces.
            p.box(0, 0, k * panel_h / slats, w - 0.2, 0.09, 0.035, "charcoal")
        if i == 0:
            p.box(0, 0, 0, w - 0.2, 0.1, 0.06, "black")             # the rubber seal
            p.box(0, 0, 0.12, w - 0.2, 0.08, 0.1, "yellow")         # the warning strip
        obj = m.save("panel_%d" % i)
        obj.parent = root
        y0 = i * panel_h
        obj.location = (0, 0, y0)
        stop = int(round(end * (ROLLER_HOUSING - y0) / ROLLER_HOUSING))
        clips = {"open": [(0, y0), (stop, ROLLER_HOUSING), (end, ROLLER_HOUSING)],
                 "closing": [(0, ROLLER_HOUSING), (end - stop, ROLLER_HOUSING), (end, y0)],
                 "closed": [(0, y0), (end, y0)]}
        obj.animation_data_create()
        for name, keys in clips.items():
            action = bpy.data.actions.new("%s_%s" % (name, obj.name))
            obj.animation_data.action = action
            for frame_no, z in keys:
                obj.location = (0, 0, z)
                obj.keyframe_insert("location", frame=frame_no)
            for fc in action.fcurves:
                for kp in fc.keyframe_points:
                    kp.interpolation = "LINEAR"
            track = obj.animation_data.nla_tracks.new()
            track.name = name
            track.strips.new(name, 0, action)
            obj.animation_data.action = None
        obj.location = (0, 0, y0)
    return root


def main():
    out, rest = art.args()
    art.reset()
    Palette.made.clear()
    animated = False
    if rest and rest[0] == "door":
        build_door(rest[1])
    elif rest and rest[0] == "house":
        build_house(rest[1], int(rest[2]))
    elif rest and rest[0] == "street":
        build_street(rest[1])
    elif rest and rest[0] == "tree":
        build_tree(rest[1])
    elif rest and rest[0] == "prop" and rest[1] in ART_PROPS:
        ART_PROPS[rest[1]]()
    elif rest and rest[0] == "prop":
        build_prop(rest[1])
    elif rest and rest[0] == "roller_door":
        build_roller_door()
        animated = True
    else:
        build_building(rest[0])
    for palette in Palette.made:
        palette.paint()
    art.export(out, animations=animated)


main()
