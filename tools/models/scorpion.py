"""The warehouse's scorpion: a big, low creature on its own skeleton, with
the clips the fight plays by name (clip-list animation): Scorpion_idle,
Scorpion_walk, Scorpion_run (the crawl), Scorpion_attack (the sting strikes),
Scorpion_hit, Scorpion_die and Scorpion_jump.

    blender -b --factory-startup -P tools/models/scorpion.py -- OUT.glb
"""

import math
import os
import sys

import bpy
from mathutils import Euler, Quaternion, Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import art  # noqa: E402

# Blender axes: facing -Y. Lengths in metres: a scorpion as long as a large dog.
BONES = [("body", (0, 0.1, 0.3), (0, -0.2, 0.3), None)]
TAIL = [(0, 0.3 + 0.14 * i, 0.32 + 0.1 * i) for i in range(6)]
for i in range(5):
    BONES.append(("tail%d" % (i + 1), TAIL[i], TAIL[i + 1], "body" if i == 0 else "tail%d" % i))
BONES.append(("sting", TAIL[5], (0, TAIL[5][1] - 0.12, TAIL[5][2] + 0.1), "tail5"))
for side, s in ((1, "L"), (-1, "R")):
    BONES.append(("claw_arm." + s, (side * 0.14, -0.25, 0.3), (side * 0.25, -0.5, 0.28), "body"))
    BONES.append(("claw." + s, (side * 0.25, -0.5, 0.28), (side * 0.22, -0.68, 0.28), "claw_arm." + s))
    for k in range(4):
        y = -0.12 + 0.1 * k
        BONES.append(("leg%d.%s" % (k + 1, s), (side * 0.15, y, 0.28), (side * 0.42, y + 0.02 * k, 0.02), "body"))


def build():
    M = art.material
    shell, belly, sting = M("scorpion"), M("scorpion_belly"), M("sting")
    data = bpy.data.armatures.new("Rig")
    rig = bpy.data.objects.new("Rig", data)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    for name, head, tail, parent in BONES:
        b = data.edit_bones.new(name)
        b.head, b.tail = Vector(head), Vector(tail)
        b.align_roll(Vector((0, 0, 1)))
        if parent:
            b.parent = data.edit_bones[parent]
    bpy.ops.object.mode_set(mode="OBJECT")
    pieces = []
    B = art.box
    pieces.append(("body", B("carapace", (0.32, 0.5, 0.16), (0, -0.05, 0.32), shell, bevel=0.03, taper=0.8)))
    pieces.append(("body", B("belly", (0.28, 0.46, 0.06), (0, -0.05, 0.24), belly)))
    for side in (-1, 1):
        pieces.append(("body", B("eye", (0.04, 0.02, 0.03), (side * 0.05, -0.31, 0.38), M("black"))))
    for i in range(5):
        a, b = Vector(TAIL[i]), Vector(TAIL[i + 1])
        pieces.append(("tail%d" % (i + 1), art.ball("seg", 0.09 - 0.008 * i, tuple((a + b) / 2), shell, scale=(1, 1.2, 0.8))))
    pieces.append(("sting", art.cylinder("barb", 0.05, 0.16, (0, TAIL[5][1] - 0.05, TAIL[5][2] + 0.05), sting,
                                         rot=(-60, 0, 0), segments=6, top=0.0)))
    for side, s in ((1, "L"), (-1, "R")):
        pieces.append(("claw_arm." + s, B("arm", (0.07, 0.28, 0.07), (side * 0.2, -0.38, 0.29), shell, rot=(0, 0, side * 24))))
        pieces.append(("claw." + s, B("pincer", (0.12, 0.2, 0.08), (side * 0.24, -0.6, 0.28), belly, bevel=0.02)))
        for k in range(4):
            y = -0.12 + 0.1 * k
            upper = (side * 0.27, y + 0.01 * k, 0.2)
            pieces.append(("leg%d.%s" % (k + 1, s), B("leg", (0.3, 0.04, 0.04), upper, shell, rot=(0, side * 40, 0))))
    objects = []
    for bone, obj in pieces:
        g = obj.vertex_groups.new(name=bone)
        g.add([v.index for v in obj.data.vertices], 1.0, "REPLACE")
        objects.append(obj)
    body = art.join(objects, "Body")
    body.parent = rig
    body.modifiers.new("Armature", "ARMATURE").object = rig
    return rig


def turn(rig, bone, deg):
    rest = rig.data.bones[bone].matrix_local.to_3x3().to_quaternion()
    q = Euler([math.radians(a) for a in deg], "XYZ").to_quaternion()
    return rest.inverted() @ q @ rest


def legs(phase, lift):
    pose = {}
    for side, s in ((1, "L"), (-1, "R")):
        for k in range(4):
            swing = math.sin(phase + k * math.pi / 2 + (0 if s == "L" else math.pi))
            pose["leg%d.%s" % (k + 1, s)] = (0, side * lift * max(swing, 0), swing * 18)
    return pose


def tail(curl):
    return {"tail%d" % (i + 1): (-curl * (0.6 + 0.15 * i), 0, 0) for i in range(5)}


CLIPS = {}
CLIPS["Scorpion_idle"] = [(0, tail(8)), (30, {**tail(14), "claw_arm.L": (0, 0, 8), "claw_arm.R": (0, 0, -8)}), (60, tail(8))]
CLIPS["Scorpion_walk"] = [(f, {**legs(f / 30 * 2 * math.pi, 12), **tail(10)}) for f in range(0, 31, 5)]
CLIPS["Scorpion_run"] = [(f, {**legs(f / 15 * 2 * math.pi, 20), **tail(6), "body": (0, 0, 3 * math.sin(f / 15 * 2 * math.pi))}) for f in range(0, 16, 3)]
CLIPS["Scorpion_attack"] = [(0, tail(10)), (8, tail(-12)), (12, {**tail(28), "sting": (-40, 0, 0)}), (18, tail(28)), (30, tail(10))]
CLIPS["Scorpion_hit"] = [(0, tail(10)), (5, {**tail(2), "body": (-12, 0, 0)}), (15, tail(10))]
CLIPS["Scorpion_jump"] = [(0, tail(10)), (8, {**tail(4), "body": (-15, 0, 0), "offset": (0, 0, 0.25)}), (20, tail(10))]
CLIPS["Scorpion_die"] = [(0, tail(10)), (10, {**tail(-10), "body": (0, 160, 0), "offset": (0, 0, 0.15)}),
                         (24, {**tail(-10), **{"leg%d.%s" % (k, s): (0, 0, 40) for k in range(1, 5) for s in "LR"},
                               "body": (0, 180, 0), "offset": (0, 0, 0.0)})]


def make_clips(rig):
    rig.animation_data_create()
    for name, keys in CLIPS.items():
        action = bpy.data.actions.new(name)
        rig.animation_data.action = action
        for frame, pose in keys:
            for pb in rig.pose.bones:
                pb.rotation_mode = "QUATERNION"
                pb.rotation_quaternion = Quaternion()
                pb.location = Vector()
            for bone, v in pose.items():
                if bone == "offset":
                    rest = rig.data.bones["body"].matrix_local.to_3x3()
                    rig.pose.bones["body"].location = rest.inverted() @ Vector(v)
                else:
                    rig.pose.bones[bone].rotation_quaternion = turn(rig, bone, v)
            for pb in rig.pose.bones:
                pb.keyframe_insert("rotation_quaternion", frame=frame, group=pb.name)
                if pb.name == "body":
                    pb.keyframe_insert("location", frame=frame, group=pb.name)
        track = rig.animation_data.nla_tracks.new()
        track.name = name
        track.strips.new(name, 0, action)
        rig.animation_data.action = None


def main():
    out, _ = art.args()
    art.reset()
    rig = build()
    make_clips(rig)
    art.export(out)


main()
