"""A person of the game's cast on the one humanoid skeleton, with its clips.

    blender -b --factory-startup -P tools/models/person.py -- OUT.glb ROLE

Every person shares the bones (names, hierarchy) and the clips; a role sets
height, build, skin, hair and clothes. Body parts are rigid low-poly pieces,
each following one bone, so the silhouette reads at a glance from the follow
camera and the model stays small.
"""

import math
import os
import sys

import bpy
from mathutils import Euler, Matrix, Quaternion, Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import art  # noqa: E402
from people_roles import ROLES  # noqa: E402
from people_clips import CLIPS  # noqa: E402

# --- Skeleton (Blender axes: Z up, facing -Y; .L is the person's left, +X) --------

BONES = [
    # name, head, tail, parent
    ("hips", (0, 0, 0.95), (0, 0, 1.05), None),
    ("spine", (0, 0, 1.05), (0, 0, 1.25), "hips"),
    ("chest", (0, 0, 1.25), (0, 0, 1.45), "spine"),
    ("neck", (0, 0, 1.45), (0, 0, 1.53), "chest"),
    ("head", (0, 0, 1.53), (0, 0, 1.75), "neck"),
    ("upper_arm.L", (0.19, 0, 1.42), (0.21, 0, 1.15), "chest"),
    ("forearm.L", (0.21, 0, 1.15), (0.23, 0, 0.91), "upper_arm.L"),
    ("hand.L", (0.23, 0, 0.91), (0.24, 0, 0.81), "forearm.L"),
    ("thigh.L", (0.09, 0, 0.95), (0.09, 0, 0.52), "hips"),
    ("shin.L", (0.09, 0, 0.52), (0.09, 0, 0.09), "thigh.L"),
    ("foot.L", (0.09, 0, 0.09), (0.09, -0.13, 0.03), "shin.L"),
]
for _name, _head, _tail, _parent in list(BONES):
    if _name.endswith(".L"):
        BONES.append((_name[:-2] + ".R", (-_head[0], _head[1], _head[2]), (-_tail[0], _tail[1], _tail[2]),
                      _parent[:-2] + ".R" if _parent and _parent.endswith(".L") else _parent))


def build_armature(role):
    k = role["height"] / 1.77  # the top of the head (hair and hats above it)
    w = role.get("build", 1.0)
    data = bpy.data.armatures.new("Rig")
    rig = bpy.data.objects.new("Rig", data)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    def place(p):
        return Vector((p[0] * k * w, p[1] * k, p[2] * k))
    for name, head, tail, parent in BONES:
        b = data.edit_bones.new(name)
        b.head = place(head)
        b.tail = place(tail)
        # Every bone's X along the world's X: a turn about X swings it forward or back.
        b.align_roll(Vector((0, 0, 1)) if abs((b.tail - b.head).normalized().z) < 0.5 else Vector((0, -1, 0)))
        if parent:
            b.parent = data.edit_bones[parent]
            b.use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    return rig, k, w


# --- Body ------------------------------------------------------------------------

def part(pieces, bone, obj):
    pieces.append((bone, obj))
    return obj


def build_body(role, k, w):
    M = art.material
    skin, hair = M(role["skin"]), M(role["hair"])
    top, bottom, shoes = M(role["top"]), M(role["bottom"]), M(role.get("shoes", "black"))
    sleeve = M(role.get("sleeve", role["top"]))
    female = role.get("female", False)
    child = role.get("child", False)
    head_scale = 1.22 if child else 1.0
    pieces = []
    B = art.box
    s = lambda x, y, z: (x * k * w, y * k, z * k)  # noqa: E731  sizes and places scale with the person
    waist = 0.30 if female else 0.33
    # torso
    part(pieces, "hips", B("pelvis", s(waist + 0.02, 0.2, 0.16), s(0, 0, 0.95), bottom))
    part(pieces, "spine", B("belly", s(waist, 0.19, 0.24), s(0, 0, 1.15), top, taper=1.08))
    part(pieces, "chest", B("chest", s(0.36 if female else 0.4, 0.22, 0.22), s(0, 0, 1.35), top, taper=0.9, bevel=0.01))
    if role.get("skirt"):
        part(pieces, "hips", art.cylinder("skirt", 0.2 * k * w, 0.32 * k, s(0, 0, 0.82), bottom, segments=10, top=0.15 * k * w))
    # head: a rounded block with hair, eyes and a nose facing -Y
    hk = k * head_scale
    neck_top = 1.53 * k
    part(pieces, "neck", art.cylinder("neck", 0.05 * k, 0.1 * k, (0, 0, 1.49 * k), skin, segments=6))
    hc = (0, 0, neck_top + 0.12 * hk)
    part(pieces, "head", B("face", (0.19 * hk, 0.21 * hk, 0.24 * hk), hc, skin, bevel=0.025 * hk))
    for side in (-1, 1):
        part(pieces, "head", B("eye", (0.03 * hk, 0.01, 0.035 * hk), (side * 0.045 * hk, -0.106 * hk, hc[2] + 0.02 * hk), M("black")))
    part(pieces, "head", B("nose", (0.03 * hk, 0.03 * hk, 0.04 * hk), (0, -0.115 * hk, hc[2] - 0.015 * hk), skin))
    style = role.get("hair_style", "short")
    if style != "bald":
        part(pieces, "head", B("hair_top", (0.21 * hk, 0.23 * hk, 0.07 * hk), (0, 0.005, hc[2] + 0.12 * hk), hair, bevel=0.02 * hk))
        part(pieces, "head", B("hair_back", (0.21 * hk, 0.07 * hk, 0.2 * hk), (0, 0.09 * hk, hc[2] + 0.02 * hk), hair))
    if style == "long":
        part(pieces, "chest", B("hair_long", (0.22 * hk, 0.06 * hk, 0.26 * hk), (0, 0.12 * hk, hc[2] - 0.18 * hk), hair))
    if style == "bun":
        part(pieces, "head", art.ball("bun", 0.06 * hk, (0, 0.1 * hk, hc[2] + 0.13 * hk), hair))
    if style == "ponytail":
        part(pieces, "head", B("ponytail", (0.06 * hk, 0.06 * hk, 0.18 * hk), (0, 0.14 * hk, hc[2] - 0.04 * hk), hair, rot=(-20, 0, 0)))
    if style == "ponytail_long":
        # Tied high at the back, below a cap's band, and hanging to the shoulder blades.
        part(pieces, "head", art.ball("hair_tie", 0.045 * hk, (0, 0.125 * hk, hc[2] + 0.06 * hk), hair))
        part(pieces, "head", B("ponytail", (0.075 * hk, 0.06 * hk, 0.3 * hk), (0, 0.15 * hk, hc[2] - 0.1 * hk), hair,
                               rot=(-12, 0, 0), taper=1.25))
    hat = role.get("hat")
    if hat == "police":
        part(pieces, "head", art.cylinder("cap", 0.125 * hk, 0.08 * hk, (0, 0.0, hc[2] + 0.15 * hk), M("police_navy"), segments=10))
        part(pieces, "head", B("brim", (0.2 * hk, 0.1 * hk, 0.015 * hk), (0, -0.12 * hk, hc[2] + 0.115 * hk), M("police_black")))
        part(pieces, "head", B("cap_badge", (0.04 * hk, 0.01, 0.035 * hk), (0, -0.126 * hk, hc[2] + 0.16 * hk), M("police_gold")))
    elif hat == "beanie":
        part(pieces, "head", B("beanie", (0.22 * hk, 0.24 * hk, 0.1 * hk), (0, 0.0, hc[2] + 0.13 * hk), M(role.get("hat_colour", "charcoal")), bevel=0.03 * hk))
    elif hat == "cap":
        part(pieces, "head", B("cap", (0.21 * hk, 0.23 * hk, 0.07 * hk), (0, 0, hc[2] + 0.14 * hk), M(role.get("hat_colour", "red")), bevel=0.02 * hk))
        part(pieces, "head", B("cap_peak", (0.18 * hk, 0.1 * hk, 0.012 * hk), (0, -0.14 * hk, hc[2] + 0.12 * hk), M(role.get("hat_colour", "red"))))
    if role.get("mask"):
        part(pieces, "head", B("mask", (0.2 * hk, 0.02, 0.06 * hk), (0, -0.108 * hk, hc[2] + 0.02 * hk), M("black")))
    if role.get("glasses"):
        part(pieces, "head", B("glasses", (0.17 * hk, 0.01, 0.03 * hk), (0, -0.112 * hk, hc[2] + 0.02 * hk), M("charcoal")))
    # arms and legs
    for side, sfx in ((1, ".L"), (-1, ".R")):
        part(pieces, "upper_arm" + sfx, B("upper_arm", s(0.085, 0.09, 0.28), s(side * 0.2, 0, 1.29), sleeve, taper=0.9))
        fore = sleeve if role.get("long_sleeves") else skin
        part(pieces, "forearm" + sfx, B("forearm", s(0.075, 0.08, 0.25), s(side * 0.22, 0, 1.03), fore, taper=0.85))
        part(pieces, "hand" + sfx, B("hand", s(0.06, 0.08, 0.1), s(side * 0.235, 0, 0.86), M(role.get("gloves", role["skin"]))))
        leg = bottom if not role.get("skirt") else skin
        part(pieces, "thigh" + sfx, B("thigh", s(0.13, 0.14, 0.44), s(side * 0.09, 0, 0.73), bottom if not role.get("skirt") else leg, taper=0.85))
        part(pieces, "shin" + sfx, B("shin", s(0.1, 0.11, 0.44), s(side * 0.09, 0, 0.31), leg if role.get("skirt") else bottom, taper=0.85))
        part(pieces, "foot" + sfx, B("foot", s(0.1, 0.24, 0.08), s(side * 0.09, -0.05, 0.04), shoes, bevel=0.01))
    # role details on the torso
    if role.get("badge"):
        part(pieces, "chest", B("badge", (0.05, 0.01, 0.06), s(0.09, -0.112, 1.38), M("police_gold")))
        part(pieces, "hips", B("belt", s(waist + 0.03, 0.21, 0.05), s(0, 0, 1.02), M("police_black")))
    if role.get("stripe"):
        part(pieces, "chest", B("stripe", s(0.41, 0.225, 0.04), s(0, 0, 1.3), M(role["stripe"])))
    if role.get("vest"):
        part(pieces, "chest", B("vest", s(0.42, 0.24, 0.2), s(0, 0, 1.34), M(role["vest"]), taper=0.92))
        part(pieces, "spine", B("vest_low", s(waist + 0.02, 0.21, 0.2), s(0, 0, 1.16), M(role["vest"])))
    if role.get("epaulettes"):
        for side in (-1, 1):
            part(pieces, "chest", B("epaulette", s(0.09, 0.12, 0.025), s(side * 0.15, 0, 1.455), M(role["epaulettes"])))
    if role.get("tie"):
        part(pieces, "chest", B("tie", (0.04, 0.01, 0.18), s(0, -0.113, 1.33), M(role["tie"])))
    if role.get("backpack"):
        part(pieces, "chest", B("backpack", s(0.28, 0.12, 0.3), s(0, 0.16, 1.3), M(role["backpack"]), bevel=0.02))
    if role.get("apron"):
        part(pieces, "spine", B("apron", s(waist - 0.02, 0.01, 0.4), s(0, -0.1, 1.05), M(role["apron"])))
    return pieces


def skin_to(rig, pieces):
    objects = []
    for bone, obj in pieces:
        group = obj.vertex_groups.new(name=bone)
        group.add([v.index for v in obj.data.vertices], 1.0, "REPLACE")
        objects.append(obj)
    body = art.join(objects, "Body")
    body.parent = rig
    mod = body.modifiers.new("Armature", "ARMATURE")
    mod.object = rig
    return body


# --- Clips -------------------------------------------------------------------------

def world_to_local(rig, bone_name, euler_deg):
    """A turn given in the world's axes (degrees about X, Y, Z) as the bone's own rotation."""
    rest = rig.data.bones[bone_name].matrix_local.to_3x3()
    q_world = Euler([math.radians(a) for a in euler_deg], "XYZ").to_quaternion()
    q_rest = rest.to_quaternion()
    return q_rest.inverted() @ q_world @ q_rest


def hips_local(rig, offset, k):
    rest = rig.data.bones["hips"].matrix_local.to_3x3()
    return rest.inverted() @ (Vector(offset) * k)


def make_clips(rig, k):
    rig.animation_data_create()
    for name, clip in CLIPS.items():
        action = bpy.data.actions.new(name)
        rig.animation_data.action = action
        for frame, pose in clip["keys"]:
            for pb in rig.pose.bones:
                pb.rotation_mode = "QUATERNION"
                pb.rotation_quaternion = Quaternion()
                pb.location = Vector()
            for bone, turn in pose.items():
                if bone == "offset":
                    rig.pose.bones["hips"].location = hips_local(rig, turn, k)
                    continue
                rig.pose.bones[bone].rotation_quaternion = world_to_local(rig, bone, turn)
            for pb in rig.pose.bones:
                pb.keyframe_insert("rotation_quaternion", frame=frame, group=pb.name)
                if pb.name == "hips":
                    pb.keyframe_insert("location", frame=frame, group=pb.name)
        for fc in action.fcurves:
            for kp in fc.keyframe_points:
                kp.interpolation = "LINEAR"
        track = rig.animation_data.nla_tracks.new()
        track.name = name
        strip = track.strips.new(name, int(clip["keys"][0][0]), action)
        strip.action_frame_end = clip["keys"][-1][0]
        rig.animation_data.action = None
    for pb in rig.pose.bones:
        pb.rotation_quaternion = Quaternion()
        pb.location = Vector()


def main():
    out, rest = art.args()
    role_name = rest[0] if rest else "mother"
    role = ROLES[role_name]
    art.reset()
    rig, k, w = build_armature(role)
    skin_to(rig, build_body(role, k, w))
    make_clips(rig, k)
    art.export(out)


main()
