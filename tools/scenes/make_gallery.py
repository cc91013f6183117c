"""Writes assets/scenes/Gallery.json: every model of the game lined up on a
lawn, people playing all their clips in turn, for looking at them
(`velmorra --scene Gallery`).

    python3 tools/scenes/make_gallery.py
"""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")


def models(folder):
    path = os.path.join(ASSETS, "models", folder)
    if not os.path.isdir(path):
        return []
    return sorted(f[:-4] for f in os.listdir(path) if f.endswith(".glb"))


def person(name, x, z, index):
    return {"id": "person_" + name, "name": name, "transform": {"position": [x, 0, z]},
            "components": [{"type": "Animator", "Controller": "animator:gallery_person"},
                           {"type": "ModelRenderer", "Model": "model:people/" + name}]}


# Props too big for the front row.
LARGE_PROPS = {"hedge", "bush", "garden_table", "award_table", "exercise_mat", "start_tape", "finish_line", "race_post"}

# The police car wears the livery material the game swaps between duty and off duty.
SLOTS = {"cars/police": [{"Slot": "body", "Material": "material:cars/police_body"}]}


def thing(folder, name, x, z, turn):
    renderer = {"type": "ModelRenderer", "Model": "model:%s/%s" % (folder, name)}
    if folder + "/" + name in SLOTS:
        renderer["Materials"] = SLOTS[folder + "/" + name]
    return {"id": folder + "_" + name, "name": name, "transform": {"position": [x, 0, z], "rotation": [0, turn, 0]},
            "components": [renderer]}


def main():
    objects = [
        {"name": "Camera", "transform": {"position": [0, 3.2, 9.5], "rotation": [14, 180, 0]},
         "components": [{"type": "Camera", "FieldOfView": 55, "Background": "#6fa8dc"}]},
        {"name": "Sun", "transform": {"rotation": [50, 150, 0]}, "components": [{"type": "Light", "Intensity": 1.0}]},
        {"name": "Lawn", "transform": {"scale": [40, 1, 40]},
         "components": [{"type": "MeshRenderer", "Mesh": "Plane", "Material": "material:town/grass"}]},
    ]
    people = models("people")
    # Two rows of people facing the camera, the first row nearer.
    per_row = (len(people) + 1) // 2
    for i, name in enumerate(people):
        row, col = divmod(i, per_row)
        x = (col - (per_row - 1) / 2) * 1.1
        objects.append(person(name, x, 2.0 - row * 2.2, i))
    for i, name in enumerate(models("cars") + models("vehicles")):
        folder = "cars" if name in models("cars") else "vehicles"
        objects.append(thing(folder, name, -9 + i * 4.5, -4.5 - (3 if name == "bus" else 0), 120))
    for i, name in enumerate(models("creatures")):
        objects.append(thing("creatures", name, 4.5 + i * 1.5, 3.5, 200))
    # The levels' props: the small ones in a row at the front, the furniture and the cover behind the cars.
    small = [n for n in models("props") if n not in LARGE_PROPS]
    for i, name in enumerate(small):
        objects.append(thing("props", name, (i - (len(small) - 1) / 2) * 0.7, 5.5, 160))
    for i, name in enumerate(n for n in models("props") if n in LARGE_PROPS):
        objects.append(thing("props", name, -7 + i * 4.5, -16, 180))
    doc = {"kind": "scene", "comment": "Written by tools/scenes/make_gallery.py: every model lined up.",
           "objects": objects}
    with open(os.path.join(ASSETS, "scenes", "Gallery.json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


main()
