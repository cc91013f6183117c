"""A vehicle of the game, with nodes the game moves.

    blender -b --factory-startup -P tools/models/car.py -- OUT.glb KIND

Nodes: "body" (the shell; the police car's is UV-mapped for its livery,
material "body"), "door_L" and "door_R" (turning about their front edges),
"wheel_FL", "wheel_FR", "wheel_RL", "wheel_RR" (turning about their axles,
the car's X), "siren_L" and "siren_R" on the roof of cars that have them.
The car faces -Y in Blender (the engine's +Z) and stands on the ground.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import art  # noqa: E402
from car_kinds import CARS  # noqa: E402


def build(kind, look):
    M, B = art.material, art.box
    L, W, H = look["length"], look["width"], look["height"]
    r = 0.34 if not look.get("van") else 0.42
    root = art.empty(kind)
    body_mat = M(look["body"]) if not look.get("livery") else M("white")
    if look.get("livery"):
        body_mat = body_mat.copy()
        body_mat.name = "body"
    sill = r * 0.9
    if look.get("van"):
        shell = B("shell", (W, L, H - sill), (0, 0, sill + (H - sill) / 2), body_mat, bevel=0.05)
        glass = B("windscreen", (W * 0.9, 0.05, (H - sill) * 0.35), (0, -L / 2 - 0.01, sill + (H - sill) * 0.72), M("glass"))
        side_glass = B("windows", (W + 0.02, L * 0.75, (H - sill) * 0.28), (0, 0.1 * L, sill + (H - sill) * 0.72), M("glass"))
        parts = [shell, glass, side_glass]
        if look.get("stripe"):
            parts.append(B("stripe", (W + 0.03, L * 0.98, 0.18), (0, 0, sill + (H - sill) * 0.38), M(look["stripe"])))
        # Pillars between the side windows, so the glass reads as panes.
        panes = max(2, int(L * 0.75 / 1.2))
        glass_h = (H - sill) * 0.28
        for i in range(1, panes):
            y = 0.1 * L - L * 0.375 + i * L * 0.75 / panes
            parts.append(B("pillar", (W + 0.04, 0.1, glass_h + 0.02), (0, y, sill + (H - sill) * 0.72), body_mat))
        if look.get("cross"):
            # The ambulance's red crosses on both sides and the back.
            for side in (-1, 1):
                cx, cz = side * (W / 2 + 0.02), sill + (H - sill) * 0.62
                parts.append(B("cross_v", (0.02, 0.2, 0.6), (cx, L * 0.25, cz), M(look["cross"])))
                parts.append(B("cross_h", (0.02, 0.6, 0.2), (cx, L * 0.25, cz), M(look["cross"])))
            parts.append(B("cross_v", (0.45, 0.02, 0.45), (0, L / 2 + 0.02, sill + (H - sill) * 0.55), M(look["cross"])))
        if look.get("bus_door"):
            # The passengers' door on the kerb side (the right, -X), behind the front wheels.
            parts.append(B("bus_door", (0.04, 1.1, H - sill - 0.3), (-W / 2 - 0.01, -L * 0.3, sill + (H - sill - 0.3) / 2 + 0.05),
                           M("glass")))
            parts.append(B("bus_door_frame", (0.05, 0.08, H - sill - 0.3), (-W / 2 - 0.02, -L * 0.3, sill + (H - sill - 0.3) / 2 + 0.05),
                           M("charcoal")))
    else:
        lower_h = (H - sill) * 0.5
        lower = B("lower", (W, L, lower_h), (0, 0, sill + lower_h / 2), body_mat, bevel=0.06)
        cabin_h = H - sill - lower_h
        cabin = B("cabin", (W * 0.86, L * 0.5, cabin_h), (0, 0.05 * L, sill + lower_h + cabin_h / 2), body_mat, taper=0.8)
        glass = B("glass", (W * 0.88, L * 0.44, cabin_h * 0.7), (0, 0.05 * L, sill + lower_h + cabin_h * 0.45), M("glass"), taper=0.82)
        parts = [lower, cabin, glass]
    for side in (-1, 1):
        parts.append(B("headlight", (0.3, 0.04, 0.12), (side * W * 0.33, -L / 2 - 0.01, sill + 0.28), M("head_white", "head_white", 0.6)))
        parts.append(B("taillight", (0.28, 0.04, 0.12), (side * W * 0.34, L / 2 + 0.01, sill + 0.3), M("tail_red", "tail_red", 0.4)))
    parts.append(B("bumper_f", (W * 0.96, 0.12, 0.16), (0, -L / 2 - 0.02, sill + 0.05), M("charcoal")))
    parts.append(B("bumper_r", (W * 0.96, 0.12, 0.16), (0, L / 2 + 0.02, sill + 0.05), M("charcoal")))
    body = art.join(parts, "body")
    body.parent = root
    shell = art.side_bounds(body)
    if look.get("livery"):
        art.side_uvs(body)
    # Doors: thin panels on the sides, turning about their front edges.
    if not look.get("van"):
        for side, name in ((1, "door_L"), (-1, "door_R")):
            hinge = art.empty(name, (side * (W / 2 + 0.01), -0.25 * L + 0.05 * L, 0), root)
            panel = B(name + "_panel", (0.04, L * 0.3, (H - sill) * 0.45), (0, L * 0.15, sill + (H - sill) * 0.3), body_mat, parent=hinge)
            if look.get("livery"):
                # The livery runs on across the door as it does across the shell around it.
                art.side_uvs(panel, bounds=shell, offset=hinge.location + panel.location - body.location)
            B(name + "_handle", (0.03, 0.12, 0.03), (side * 0.02, L * 0.25, sill + (H - sill) * 0.4), M("chrome"), parent=hinge)
    # Wheels about their axles.
    axles = look.get("wheels", 2)
    ys = [-L * 0.32, L * 0.32] if axles == 2 else [-L * 0.35, L * 0.2, L * 0.33]
    names = ["F", "R", "R2"]
    for i, y in enumerate(ys):
        for side, s in ((1, "L"), (-1, "R")):
            hub = art.empty("wheel_%s%s" % (names[i], s), (side * (W / 2 - 0.12), y, r), root)
            art.cylinder("tyre", r, 0.24, (0, 0, 0), M("rubber"), parent=hub, rot=(0, 90, 0), segments=10)
            art.cylinder("rim", r * 0.55, 0.26, (0, 0, 0), M("chrome"), parent=hub, rot=(0, 90, 0), segments=6)
    if look.get("sirens"):
        bar = art.empty("sirens", (0, 0.05 * L if not look.get("van") else -0.3 * L, H), root)
        B("siren_bar", (W * 0.55, 0.25, 0.06), (0, 0, 0.03), M("charcoal"), parent=bar)
        B("siren_L", (W * 0.25, 0.22, 0.12), (W * 0.14, 0, 0.1), M("siren_red", "siren_red", 1.5), parent=bar)
        B("siren_R", (W * 0.25, 0.22, 0.12), (-W * 0.14, 0, 0.1), M("siren_blue", "siren_blue", 1.5), parent=bar)
    return root


def main():
    out, rest = art.args()
    kind = rest[0] if rest else "police"
    art.reset()
    build(kind, CARS[kind])
    art.export(out, animations=False)


main()
