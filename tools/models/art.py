"""Shared palette and shaping helpers for the game's Blender model scripts.

Every model of the cast, the cars and the town is built from these few
shapes and colours, so they share one low-poly style: flat-shaded, bright,
readable from the follow camera. Run by Blender headless:

    blender -b --factory-startup -P tools/models/<name>.py -- <out>.glb [args]

Blender's axes: Z up, models face -Y (the exporter turns that into glTF's +Z).
"""

import math
import os
import sys

import bpy
import bmesh
from mathutils import Euler, Matrix, Vector

# --- Palette -------------------------------------------------------------------
# One palette for the whole game; colours are linear RGB as glTF stores them.

def _srgb(hex_colour):
    h = hex_colour.lstrip("#")
    c = [int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4)]
    return tuple(((x + 0.055) / 1.055) ** 2.4 if x > 0.04045 else x / 12.92 for x in c)

PALETTE = {
    # skin and hair
    "skin_light": "#f2c9a0", "skin_mid": "#d9a066", "skin_dark": "#8d5a3b", "skin_deep": "#5c3a25",
    "hair_black": "#231c1a", "hair_brown": "#5a3a22", "hair_blonde": "#d8b25a", "hair_red": "#9a3b1e", "hair_grey": "#a7a7aa",
    # clothes
    "police_navy": "#1d2c5e", "police_light": "#c9d6ef", "police_gold": "#e8c040", "police_black": "#1a1c22",
    "white": "#f4f4f2", "cream": "#ece0c6", "grey": "#8c9096", "charcoal": "#3a3d44", "black": "#17181b",
    "red": "#d8362f", "coral": "#ef7b62", "orange": "#ef9431", "yellow": "#f2cf3b", "lime": "#93c94a",
    "green": "#3f9c54", "teal": "#2aa3a0", "sky": "#5cb1e8", "blue": "#2f62c8", "purple": "#7a4fb8",
    "pink": "#e98bb4", "denim": "#3f5f8f", "khaki": "#b4a170", "brown": "#6b4a2e", "tan": "#c4976a",
    "medic_green": "#4fb59a", "prison_orange": "#f07b22",
    # things
    "glass": "#27384a", "chrome": "#c8ccd2", "rubber": "#202124", "tail_red": "#c01818", "head_white": "#fff6d8",
    "siren_blue": "#2060ff", "siren_red": "#ff2a2a",
    "wood": "#9b6a3f", "wood_dark": "#5d3d24", "brick": "#b4573f", "plaster": "#e9dcc3", "roof": "#8d3a2d",
    "concrete": "#a9a9a4", "asphalt": "#3b3d40", "grass": "#5fa34a", "leaf": "#3f8a3a", "water": "#3f8fc8",
    "scorpion": "#3a2a22", "scorpion_belly": "#8a5a32", "sting": "#c9b27a",
}

_materials = {}


def material(name, emission=None, strength=1.0):
    """The palette colour `name` as a material, made once per file."""
    key = (name, emission)
    if key in _materials:
        return _materials[key]
    colour = _srgb(PALETTE[name]) if name in PALETTE else (1, 0, 1)
    m = bpy.data.materials.new(name if emission is None else name + "_glow")
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*colour, 1.0)
    bsdf.inputs["Roughness"].default_value = 0.8
    bsdf.inputs["Metallic"].default_value = 0.0
    if emission:
        bsdf.inputs["Emission"].default_value = (*_srgb(PALETTE[emission]), 1.0)
        if "Emission Strength" in bsdf.inputs:
            bsdf.inputs["Emission Strength"].default_value = strength
    _materials[key] = m
    return m


# --- Scene and export ----------------------------------------------------------

def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    _materials.clear()
    bpy.context.scene.render.fps = 30


def args():
    """What follows `--` on Blender's command line: the output file, then the script's own."""
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not argv:
        raise SystemExit("usage: blender -b --factory-startup -P script.py -- OUT.glb [args]")
    return argv[0], argv[1:]


def export(path, animations=True):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_apply=True, export_yup=True,
        export_texcoords=True, export_normals=True, export_materials="EXPORT", export_colors=False,
        export_cameras=False, export_lights=False, export_skins=True, export_all_influences=False,
        export_animations=animations, export_nla_strips=True, export_force_sampling=True,
        export_frame_step=2, export_optimize_animation_size=True, export_def_bones=False,
        export_current_frame=False, export_morph=False)
    if animations:
        drop_resting_channels(path)


def drop_resting_channels(path):
    """Rewrites an exported .glb without the animation channels that hold a node at its rest
    value for the whole clip. The engine samples every clip over the rest pose, so such a
    channel changes nothing; without them a person's file has half the channels to read.
    A clip keeps at least the channel that runs to its end, so its length stays."""
    import json
    import struct
    data = open(path, "rb").read()
    json_len = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + json_len])
    bin_at = 20 + json_len + 8
    bin_len = struct.unpack_from("<I", data, 20 + json_len)[0]
    binary = data[bin_at:bin_at + bin_len]
    accessors, views = doc.get("accessors", []), doc.get("bufferViews", [])
    width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}

    def values(index):
        a = accessors[index]
        v = views[a["bufferView"]]
        n = width[a["type"]]
        at = v.get("byteOffset", 0) + a.get("byteOffset", 0)
        stride = v.get("byteStride", 4 * n)
        return [struct.unpack_from("<%df" % n, binary, at + i * stride) for i in range(a["count"])]

    rest = {"translation": (0, 0, 0), "rotation": (0, 0, 0, 1), "scale": (1, 1, 1)}
    for anim in doc.get("animations", []):
        samplers = anim["samplers"]
        end = max(accessors[s["input"]]["max"][0] for s in samplers)
        keep = []
        for ch in anim["channels"]:
            target = ch["target"]
            still = target["path"] in rest
            if still:
                r = doc["nodes"][target["node"]].get(target["path"], rest[target["path"]])
                still = all(max(abs(v[k] - r[k]) for k in range(len(r))) < 1e-5
                            for v in values(samplers[ch["sampler"]]["output"]))
            if not still:
                keep.append(ch)
        if not any(accessors[samplers[ch["sampler"]]["input"]]["max"][0] >= end for ch in keep):
            keep.append(next(ch for ch in anim["channels"] if accessors[samplers[ch["sampler"]]["input"]]["max"][0] >= end))
        used = sorted({ch["sampler"] for ch in keep})
        remap = {old: new for new, old in enumerate(used)}
        anim["samplers"] = [samplers[i] for i in used]
        anim["channels"] = [dict(ch, sampler=remap[ch["sampler"]]) for ch in anim["channels"] if ch in keep]
    # Keep only the accessors and views still named, packed afresh into the binary chunk.
    refs = []
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            refs += [(prim["attributes"], k) for k in prim["attributes"]]
            if "indices" in prim:
                refs.append((prim, "indices"))
    refs += [(skin, "inverseBindMatrices") for skin in doc.get("skins", []) if "inverseBindMatrices" in skin]
    for anim in doc.get("animations", []):
        for smp in anim["samplers"]:
            refs += [(smp, "input"), (smp, "output")]
    acc_map = {}
    for owner, key in refs:
        acc_map.setdefault(owner[key], len(acc_map))
    new_accessors = [None] * len(acc_map)
    for old, new in acc_map.items():
        new_accessors[new] = accessors[old]
    for owner, key in refs:
        owner[key] = acc_map[owner[key]]
    view_users = [(a, "bufferView") for a in new_accessors] + [(img, "bufferView") for img in doc.get("images", [])
                                                                 if "bufferView" in img]
    view_map, packed, new_views = {}, bytearray(), []
    for owner, key in view_users:
        old = owner[key]
        if old not in view_map:
            v = dict(views[old])
            start = v.get("byteOffset", 0)
            chunk = binary[start:start + v["byteLength"]]
            while len(packed) % 4:
                packed.append(0)
            v["byteOffset"] = len(packed)
            packed += chunk
            view_map[old] = len(new_views)
            new_views.append(v)
        owner[key] = view_map[old]
    while len(packed) % 4:
        packed.append(0)
    doc["accessors"], doc["bufferViews"] = new_accessors, new_views
    doc["buffers"][0]["byteLength"] = len(packed)
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    out = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + 8 + len(packed))
    out += struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(packed), 0x004E4942) + bytes(packed)
    with open(path, "wb") as f:
        f.write(out)


# --- Shapes ----------------------------------------------------------------------

def _finish(obj, mat, parent=None):
    obj.data.materials.append(mat)
    for p in obj.data.polygons:
        p.use_smooth = False
    if parent is not None:
        obj.parent = parent
    return obj


def _mesh_object(name, bm):
    mesh = bpy.data.meshes.new(name)
    bm.to_mesh(mesh)
    bm.free()
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    return obj


def box(name, size, at, mat, parent=None, rot=(0, 0, 0), taper=1.0, bevel=0.0):
    """A box `size` (x, y, z) centred on `at`; `taper` shrinks its top face (x and y)."""
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    for v in bm.verts:
        if v.co.z > 0 and taper != 1.0:
            v.co.x *= taper
            v.co.y *= taper
        v.co.x *= size[0]
        v.co.y *= size[1]
        v.co.z *= size[2]
    if bevel > 0:
        bmesh.ops.bevel(bm, geom=list(bm.edges), offset=bevel, segments=1, affect="EDGES")
    obj = _mesh_object(name, bm)
    obj.location = at
    obj.rotation_euler = Euler([math.radians(a) for a in rot])
    return _finish(obj, mat, parent)


def cylinder(name, radius, depth, at, mat, parent=None, rot=(0, 0, 0), segments=8, top=None):
    """A cylinder along Z (rotate it with `rot`); `top` gives the top a different radius (a cone)."""
    bm = bmesh.new()
    bmesh.ops.create_cone(bm, cap_ends=True, segments=segments, radius1=radius,
                          radius2=radius if top is None else top, depth=depth)
    obj = _mesh_object(name, bm)
    obj.location = at
    obj.rotation_euler = Euler([math.radians(a) for a in rot])
    return _finish(obj, mat, parent)


def ball(name, radius, at, mat, parent=None, scale=(1, 1, 1), subdivisions=1):
    bm = bmesh.new()
    bmesh.ops.create_icosphere(bm, subdivisions=subdivisions, radius=radius)
    for v in bm.verts:
        v.co.x *= scale[0]
        v.co.y *= scale[1]
        v.co.z *= scale[2]
    obj = _mesh_object(name, bm)
    obj.location = at
    return _finish(obj, mat, parent)


def join(objects, name):
    """Joins meshes into one object (one mesh, its materials as separate primitives)."""
    objects = [o for o in objects if o is not None]
    bpy.ops.object.select_all(action="DESELECT")
    for o in objects:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objects[0]
    bpy.ops.object.join()
    joined = bpy.context.view_layer.objects.active
    joined.name = name
    joined.data.name = name
    return joined


def empty(name, at=(0, 0, 0), parent=None):
    obj = bpy.data.objects.new(name, None)
    bpy.context.scene.collection.objects.link(obj)
    obj.location = at
    if parent is not None:
        obj.parent = parent
    return obj


def apply_transforms(obj):
    bpy.ops.object.select_all(action="DESELECT")
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.transform_apply(location=False, rotation=True, scale=True)


def side_bounds(obj, length_axis=1, height_axis=2):
    """The object's extent along the length and up the height: (lo, hi, bottom, top)."""
    xs = [v.co[length_axis] for v in obj.data.vertices]
    zs = [v.co[height_axis] for v in obj.data.vertices]
    return min(xs), max(xs), min(zs), max(zs)


def side_uvs(obj, length_axis=1, height_axis=2, bounds=None, offset=(0, 0, 0)):
    """Planar UVs from the side: u along the length, v up the height, 0..1 over `bounds` (the
    object's own unless given). A part of a bigger shell (a car's door) passes the shell's
    bounds and its own place in the shell's space (`offset`), so the picture runs on across it."""
    mesh = obj.data
    if not mesh.uv_layers:
        mesh.uv_layers.new(name="UVMap")
    layer = mesh.uv_layers.active.data
    lo_x, hi_x, lo_z, hi_z = bounds or side_bounds(obj, length_axis, height_axis)
    for poly in mesh.polygons:
        for li in poly.loop_indices:
            co = mesh.vertices[mesh.loops[li].vertex_index].co
            x, z = co[length_axis] + offset[length_axis], co[height_axis] + offset[height_axis]
            layer[li].uv = ((x - lo_x) / max(hi_x - lo_x, 1e-6), (z - lo_z) / max(hi_z - lo_z, 1e-6))
