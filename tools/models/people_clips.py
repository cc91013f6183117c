"""The clips every person has, as key poses on the shared skeleton.

A pose gives bones a turn in the world's axes at rest (degrees about X, Y,
Z; +X tips a bone's top forward, so an arm or a leg swings forward with
-X), plus "offset" for the hips (metres for a 1.7 m person). Keys are
frames at 30 per second. Clip names are the animator states and flags the
game plays (walk, run, sittingidle, holdwalk, Hands_up, difuse, ...).
"""

import math

FPS = 30


def _mirror(pose):
    """The same pose with left and right swapped (turns about Y and Z change sign)."""
    out = {}
    for bone, v in pose.items():
        if bone == "offset":
            out[bone] = (-v[0], v[1], v[2])
            continue
        other = bone[:-2] + (".R" if bone.endswith(".L") else ".L") if bone[-2:] in (".L", ".R") else bone
        out[other] = (v[0], -v[1], -v[2])
    return out


def _merge(*poses):
    out = {}
    for p in poses:
        for bone, v in p.items():
            out[bone] = tuple(a + b for a, b in zip(out.get(bone, (0, 0, 0)), v))
    return out


ARMS_DOWN = {"upper_arm.L": (0, -6, 0), "upper_arm.R": (0, 6, 0)}


def stride(leg, arm, knee, lean=0.0, elbow=0.0, bob=0.0, swing_arms=True):
    """Four poses of a stepping cycle: left leg forward, passing, right forward, passing."""
    a = {"thigh.L": (-leg, 0, 0), "shin.L": (knee * 0.3, 0, 0), "thigh.R": (leg * 0.7, 0, 0), "shin.R": (knee, 0, 0),
         "foot.L": (-8, 0, 0), "spine": (lean * 0.5, 0, 4), "chest": (lean * 0.5, 0, -7), "offset": (0, 0, 0)}
    if swing_arms:
        a.update({"upper_arm.L": (arm * 0.8, -6, 0), "upper_arm.R": (-arm, 6, 0),
                  "forearm.L": (-elbow * 0.6, 0, 0), "forearm.R": (-elbow, 0, 0)})
    passing = {"thigh.L": (-leg * 0.1, 0, 0), "shin.L": (knee * 0.6, 0, 0), "thigh.R": (-leg * 0.1, 0, 0),
               "shin.R": (knee * 0.2, 0, 0), "spine": (lean * 0.5, 0, 0), "chest": (lean * 0.5, 0, 0),
               "offset": (0, 0, bob)}
    if swing_arms:
        passing.update({"upper_arm.L": (0, -6, 0), "upper_arm.R": (0, 6, 0),
                        "forearm.L": (-elbow * 0.8, 0, 0), "forearm.R": (-elbow * 0.8, 0, 0)})
    b = _mirror(a)
    return [a, passing, b, _mirror(passing), a]


def cycle(poses, seconds):
    n = len(poses) - 1
    return [(round(i * seconds * FPS / n), p) for i, p in enumerate(poses)]


def once(*timed):
    """Keys at given seconds: once((0, pose), (0.5, pose), ...)."""
    return [(round(t * FPS), p) for t, p in timed]


STAND = dict(ARMS_DOWN)
SEAT = {"thigh.L": (-88, 0, 0), "thigh.R": (-88, 0, 0), "shin.L": (88, 0, 0), "shin.R": (88, 0, 0),
        "offset": (0, 0.05, -0.45), "upper_arm.L": (-20, -6, 0), "upper_arm.R": (-20, 6, 0),
        "forearm.L": (-40, 0, 0), "forearm.R": (-40, 0, 0)}
CROUCH = {"thigh.L": (-70, 0, 0), "thigh.R": (-70, 0, 0), "shin.L": (120, 0, 0), "shin.R": (120, 0, 0),
          "foot.L": (-50, 0, 0), "foot.R": (-50, 0, 0), "offset": (0, 0.12, -0.42), "spine": (20, 0, 0), "chest": (10, 0, 0)}
HALF_CROUCH = {"thigh.L": (-40, 0, 0), "thigh.R": (-40, 0, 0), "shin.L": (70, 0, 0), "shin.R": (70, 0, 0),
               "foot.L": (-30, 0, 0), "foot.R": (-30, 0, 0), "offset": (0, 0.06, -0.16), "spine": (12, 0, 0)}
CARRY = {"upper_arm.L": (-45, -8, 0), "upper_arm.R": (-45, 8, 0), "forearm.L": (-45, 0, 0), "forearm.R": (-45, 0, 0)}
CARRY_ONE = {"upper_arm.R": (-40, 6, 0), "forearm.R": (-60, 0, 0)}
HANDS_UP = {"upper_arm.L": (0, -165, 0), "upper_arm.R": (0, 165, 0), "forearm.L": (0, 10, 0), "forearm.R": (0, -10, 0)}
GUARD = {"upper_arm.L": (-40, -10, 0), "upper_arm.R": (-30, 10, 0), "forearm.L": (-110, 0, 0), "forearm.R": (-120, 0, 0),
         "thigh.L": (-15, 0, 0), "thigh.R": (10, 0, 0), "shin.L": (15, 0, 0), "shin.R": (15, 0, 0), "offset": (0, 0, -0.04)}
LYING = {"hips": (-88, 0, 0), "offset": (0, 0.1, -0.8), "upper_arm.L": (0, -50, 0), "upper_arm.R": (0, 50, 0),
         "thigh.L": (-5, 0, 0), "thigh.R": (-8, 0, 0)}
SITTING_FLOOR = {"thigh.L": (-80, 0, 0), "thigh.R": (-85, 0, 0), "shin.L": (20, 0, 0), "shin.R": (35, 0, 0),
                 "offset": (0, 0.25, -0.82), "spine": (-15, 0, 0), "upper_arm.L": (30, -25, 0), "upper_arm.R": (30, 25, 0)}


def _wiggle(base, bone, axis, amount, count=2, seconds=1.0):
    keys = []
    for i in range(count * 2 + 1):
        v = list(base.get(bone, (0, 0, 0)))
        v[axis] += amount if i % 2 else 0
        p = dict(base)
        p[bone] = tuple(v)
        keys.append(p)
    return cycle(keys, seconds)


def _between(a, b, t):
    bones = set(a) | set(b)
    return {k: tuple(x + (y - x) * t for x, y in zip(a.get(k, (0, 0, 0)), b.get(k, (0, 0, 0)))) for k in bones}


CLIPS = {}


def clip(name, keys, loop=True):
    CLIPS[name] = {"keys": keys, "loop": loop}


breath = _merge(STAND, {"chest": (2, 0, 0), "offset": (0, 0, 0.005)})
clip("idle", cycle([STAND, breath, STAND], 2.0))
clip("walk", cycle(stride(24, 22, 28, lean=3, elbow=12, bob=0.025), 1.0))
clip("run", cycle(stride(42, 45, 75, lean=10, elbow=75, bob=0.05), 0.6))
clip("sprint", cycle(stride(55, 60, 95, lean=18, elbow=85, bob=0.06), 0.5))
clip("holdwalk", cycle([_merge(p, CARRY) for p in stride(22, 0, 26, bob=0.02, swing_arms=False)], 1.0))
clip("tray", CLIPS["holdwalk"]["keys"])
clip("holdsinglwarm", cycle([_merge(p, CARRY_ONE, {"upper_arm.R": (0, 0, 0)}) if False else dict(p, **{"upper_arm.R": (-40, 6, 0), "forearm.R": (-60, 0, 0)})
                            for p in stride(22, 20, 26, elbow=10, bob=0.02)], 1.0))
up = _merge(STAND, {"upper_arm.L": (-150, 0, 0), "upper_arm.R": (-150, 0, 0)})
clip("jump", once((0, STAND), (0.15, _merge(HALF_CROUCH, {"upper_arm.L": (30, 0, 0), "upper_arm.R": (30, 0, 0)})),
                  (0.3, _merge(up, {"offset": (0, 0, 0.25), "foot.L": (30, 0, 0), "foot.R": (30, 0, 0)})),
                  (0.5, _merge(up, {"offset": (0, 0, 0.1), "thigh.L": (-30, 0, 0), "shin.L": (40, 0, 0)})), (0.6, STAND)), loop=False)
clip("land", once((0, HALF_CROUCH), (0.25, _between(HALF_CROUCH, STAND, 0.5)), (0.4, STAND)), loop=False)
clip("sitdown", once((0, STAND), (0.5, _between(STAND, SEAT, 0.6)), (1.0, SEAT)), loop=False)
seated_breath = _merge(SEAT, {"chest": (3, 0, 0)})
clip("sittingidle", cycle([SEAT, seated_breath, SEAT], 2.0))
clip("sit", CLIPS["sittingidle"]["keys"])
clip("standup", once((0, SEAT), (0.5, _between(SEAT, STAND, 0.5)), (1.0, STAND)), loop=False)
reach_down = _merge(HALF_CROUCH, {"spine": (30, 0, 0), "chest": (15, 0, 0), "upper_arm.R": (-60, 6, 0), "forearm.R": (-10, 0, 0)})
clip("PickRightHand", once((0, STAND), (0.4, reach_down), (0.6, reach_down), (1.0, _merge(STAND, CARRY_ONE))), loop=False)
clip("fasttray", once((0, CARRY), (0.3, _merge(CARRY, {"spine": (20, 0, 0)})), (0.6, _merge(STAND, {"upper_arm.L": (-60, -8, 0), "upper_arm.R": (-60, 8, 0)})), (1.0, STAND)), loop=False)
clip("bagenter", once((0, STAND), (0.3, _merge(STAND, {"spine": (25, 0, 0), "upper_arm.R": (-70, 6, 0), "upper_arm.L": (-70, -6, 0)})), (0.7, _merge(STAND, {"spine": (25, 0, 0), "upper_arm.R": (-50, 6, 0), "upper_arm.L": (-50, -6, 0)})), (1.0, STAND)), loop=False)
to_mouth = _merge(STAND, {"upper_arm.R": (-30, 10, 0), "forearm.R": (-135, 0, 0), "head": (5, 0, 0)})
clip("eat", cycle([_merge(STAND, CARRY_ONE), to_mouth, _merge(STAND, CARRY_ONE)], 1.6))
brush = _merge(STAND, {"upper_arm.R": (-35, 20, 0), "forearm.R": (-130, 0, 20)})
clip("brush", cycle([brush, _merge(brush, {"forearm.R": (0, 0, -25)}), brush, _merge(brush, {"forearm.R": (0, 0, -25)}), brush], 1.0))
basin = _merge(STAND, {"spine": (15, 0, 0), "upper_arm.L": (-45, 10, 0), "upper_arm.R": (-45, -10, 0),
                      "forearm.L": (-30, 0, 0), "forearm.R": (-30, 0, 0)})
clip("wash", cycle([basin, _merge(basin, {"forearm.L": (0, 0, 12), "forearm.R": (0, 0, 12)}), basin,
                    _merge(basin, {"forearm.L": (0, 0, -12), "forearm.R": (0, 0, -12)}), basin], 1.0))
scrub = _merge(STAND, {"upper_arm.L": (-20, -150, 0), "upper_arm.R": (-20, 150, 0), "forearm.L": (0, -40, 0),
                      "forearm.R": (0, 40, 0), "head": (-10, 0, 0)})
clip("shower", cycle([scrub, _merge(scrub, {"upper_arm.L": (10, 0, 0), "upper_arm.R": (-10, 0, 0)}), scrub], 2.0))
clip("dress", once((0, STAND), (0.4, _merge(STAND, HANDS_UP)), (0.9, _merge(STAND, {"upper_arm.L": (-80, -20, 0), "upper_arm.R": (-80, 20, 0), "forearm.L": (-60, 0, 0), "forearm.R": (-60, 0, 0)})), (1.5, STAND)), loop=False)
talk_a = _merge(STAND, {"upper_arm.R": (-25, 15, 0), "forearm.R": (-70, 0, 0), "head": (0, 0, 8)})
talk_b = _merge(STAND, {"upper_arm.L": (-25, -15, 0), "forearm.L": (-70, 0, 0), "head": (4, 0, -6)})
clip("talking", cycle([STAND, talk_a, STAND, talk_b, STAND], 2.4))
clip("talk", CLIPS["talking"]["keys"])
wave = _merge(STAND, {"upper_arm.R": (0, 150, 0), "forearm.R": (0, 0, 0)})
clip("wave", cycle([wave, _merge(wave, {"forearm.R": (0, 35, 0)}), wave, _merge(wave, {"forearm.R": (0, 35, 0)}), wave], 1.0))
phone = _merge(STAND, {"upper_arm.R": (-20, 35, 0), "forearm.R": (-150, 0, 0), "head": (0, 12, 0)})
clip("phone", cycle([phone, _merge(phone, {"head": (0, 0, 10)}), phone], 2.0))
keys_pose = _merge(SEAT, {"upper_arm.L": (-35, -6, 0), "upper_arm.R": (-35, 6, 0), "forearm.L": (-55, 0, 0), "forearm.R": (-55, 0, 0)})
clip("typing", cycle([keys_pose, _merge(keys_pose, {"forearm.L": (-8, 0, 0)}), keys_pose, _merge(keys_pose, {"forearm.R": (-8, 0, 0)}), keys_pose], 0.6))
punch = _merge(GUARD, {"upper_arm.R": (-85, 0, 0), "forearm.R": (0, 0, 0), "chest": (0, 0, 20)})
clip("strike", once((0, GUARD), (0.15, punch), (0.35, punch), (0.6, GUARD)), loop=False)
kick = _merge(GUARD, {"thigh.R": (-85, 0, 0), "shin.R": (10, 0, 0), "spine": (-10, 0, 0)})
clip("kick", once((0, GUARD), (0.25, _merge(GUARD, {"thigh.R": (-80, 0, 0), "shin.R": (90, 0, 0)})), (0.4, kick), (0.7, GUARD)), loop=False)
flinch = _merge(STAND, {"spine": (-15, 0, 0), "chest": (-10, 0, 0), "head": (-15, 0, 0), "upper_arm.L": (-30, -20, 0), "upper_arm.R": (-30, 20, 0), "offset": (0, 0.05, 0)})
clip("hit", once((0, STAND), (0.12, flinch), (0.5, STAND)), loop=False)
clip("die", once((0, STAND), (0.3, _merge(flinch, {"thigh.L": (-20, 0, 0), "shin.L": (40, 0, 0)})),
                 (0.7, _merge(_between(STAND, LYING, 0.6), {"offset": (0, 0.1, -0.45)})), (1.2, LYING)), loop=False)
clip("Hands_up", cycle([_merge(STAND, HANDS_UP), _merge(STAND, HANDS_UP, {"head": (5, 0, 0)}), _merge(STAND, HANDS_UP)], 1.5))
defuse = _merge(CROUCH, {"upper_arm.L": (-60, -10, 0), "upper_arm.R": (-60, 10, 0), "forearm.L": (-30, 0, 0), "forearm.R": (-30, 0, 0), "head": (20, 0, 0)})
clip("difuse", cycle([defuse, _merge(defuse, {"forearm.R": (-20, 0, 0)}), defuse, _merge(defuse, {"forearm.L": (-20, 0, 0)}), defuse], 1.5))
squat_down = _merge(CROUCH, {"upper_arm.L": (-85, 0, 0), "upper_arm.R": (-85, 0, 0)})
clip("squat", cycle([STAND, squat_down, STAND], 1.5))
star = _merge(STAND, {"upper_arm.L": (0, -160, 0), "upper_arm.R": (0, 160, 0), "thigh.L": (0, -25, 0), "thigh.R": (0, 25, 0),
                      "offset": (0, 0, 0.12)})
clip("starjump", cycle([STAND, star, STAND], 0.8))
block = _merge(GUARD, {"upper_arm.L": (-90, -10, 0), "forearm.L": (-90, 0, 0)})
clip("defence", cycle([GUARD, punch, GUARD, block, GUARD, kick, GUARD], 3.0))
swing_back = _merge(SEAT, {"upper_arm.L": (-160, 0, 0), "upper_arm.R": (-160, 0, 0), "forearm.L": (0, 0, 0), "forearm.R": (0, 0, 0),
                           "shin.L": (100, 0, 0), "shin.R": (100, 0, 0)})
swing_fore = _merge(swing_back, {"spine": (-25, 0, 0), "shin.L": (-60, 0, 0), "shin.R": (-60, 0, 0)})
clip("swing", cycle([swing_back, swing_fore, swing_back], 2.0))
clip("kickball", once((0, STAND), (0.25, _merge(STAND, {"thigh.R": (30, 0, 0), "shin.R": (60, 0, 0), "upper_arm.L": (-30, -20, 0)})),
                      (0.45, _merge(STAND, {"thigh.R": (-70, 0, 0), "shin.R": (5, 0, 0), "upper_arm.L": (-40, -30, 0), "upper_arm.R": (20, 20, 0)})),
                      (0.8, STAND)), loop=False)
clip("slip", once((0, STAND), (0.25, _merge(STAND, {"thigh.L": (-60, 0, 0), "spine": (-30, 0, 0), "upper_arm.L": (-40, -60, 0), "upper_arm.R": (-40, 60, 0), "offset": (0, 0.05, -0.1)})),
                  (0.6, SITTING_FLOOR), (1.2, SITTING_FLOOR)), loop=False)
scan = _merge(STAND, {"upper_arm.R": (-50, 6, 0), "forearm.R": (-50, 0, 0), "head": (12, 0, 0)})
clip("scan", cycle([scan, _merge(scan, {"forearm.R": (0, 0, 12)}), scan], 1.0))
trophy = _merge(STAND, {"upper_arm.L": (-170, -10, 0), "upper_arm.R": (-170, 10, 0), "forearm.L": (0, 0, 0), "forearm.R": (0, 0, 0), "offset": (0, 0, 0.05)})
clip("award", once((0, STAND), (0.5, CARRY and _merge(STAND, CARRY)), (1.0, trophy), (1.5, trophy)), loop=False)
clap_open = _merge(STAND, {"upper_arm.L": (-40, 10, 0), "upper_arm.R": (-40, -10, 0), "forearm.L": (-60, 0, 25), "forearm.R": (-60, 0, -25)})
clap_shut = _merge(clap_open, {"forearm.L": (0, 0, -25), "forearm.R": (0, 0, 25)})
clip("clap", cycle([clap_open, clap_shut, clap_open], 0.5))
clip("action", once((0, STAND), (0.6, _merge(STAND, {"spine": (12, 0, 0), "upper_arm.R": (-70, 6, 0), "forearm.R": (-20, 0, 0)})), (1.4, _merge(STAND, {"spine": (12, 0, 0), "upper_arm.R": (-70, 6, 0), "forearm.R": (-20, 0, 0)})), (2.0, STAND)), loop=False)
