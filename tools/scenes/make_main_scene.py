#!/usr/bin/env python3
"""Writes the gameplay scene "MainScene" (the town, the player, the car, the
canvases and the level controller) and the loading scene "Loading":

    python3 tools/scenes/make_main_scene.py

The thirty level trees are not written here: each is a file of its own kept by
hand (assets/scenes/levels/police_NN.json, family_NN.json), included into
MainScene by name, with its walkthrough in tests/walkthroughs. A level's spawn
point lives in its own tree (the object with id spNN or sfNN), so moving where
a level starts is an edit of that level alone. The instruction texts stay in
the tables below, the one list the level controller reads them from.
"""
import json
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import town_layout as TL  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCENES = os.path.join(ROOT, "assets", "scenes")
LEVELS = os.path.join(SCENES, "levels")

# Places of the town (x, z), 400 m across, the main crossing at the origin.
PLACES = {
    "home": (-60, -60),
    "station": (50, -50),
    "fuel": (20, 30),
    "main_street": (0, 10),
    "mall": (-50, 40),
    "park": (60, 60),
    "school": (-30, 75),
    "warehouse": (80, 10),
    "ring_road": (0, -90),
    "hospital": (-80, 15),
}

POLICE = [
    ("First day back", "Your first shift starts today. Grab your badge and drive to the station.", "home"),
    ("Suit up", "Sprint upstairs, put on your uniform and take the chief's call.", "home"),
    ("Roll out", "Drive to the station, open the garage door and patrol the main street.", "station"),
    ("Fuel and funds", "Fill up the patrol car and collect cash for the station fund.", "fuel"),
    ("The warehouse nest", "Scorpions have taken over the old warehouse. Clear them out.", "warehouse"),
    ("The getaway car", "A robbery suspect is fleeing on the ring road. Ram his car to stop him.", "ring_road"),
    ("Pickpocket in the park", "A pickpocket is working the park. Catch him.", "park"),
    ("Run him down", "A hacker is at work in the internet cafe. Arrest him before he gets away.", "main_street"),
    ("Bomb in the mall", "A bomb was found in the mall. Defuse it before it is too late.", "mall"),
    ("Crime scene", "Collect the fingerprints at the crime scene and match them.", "main_street"),
    ("Accident on the highway", "There has been an accident. Secure the scene and call an ambulance.", "ring_road"),
    ("Prisoner transfer", "Take the prisoner from the cells to the courthouse.", "station"),
    ("The chief's announcement", "The chief has an announcement for the whole station.", "station"),
    ("Night patrol", "Patrol the town at night and help where you are needed.", "main_street"),
    ("The big case", "The gang leader is in town. Find him, chase him and arrest him.", "park"),
]

FAMILY = [
    ("Good morning", "Start the day: wash your hands and brush your teeth.", "home"),
    ("Breakfast", "Make breakfast for the family.", "home"),
    ("Bath time", "Freshen up: use the washroom and take a shower.", "home"),
    ("Morning workout", "Stay fit: do your squats and star jumps.", "home"),
    ("Laundry", "Sort the dirty clothes into the washing machine.", "home"),
    ("School bag", "Put your son's books into his school bag.", "home"),
    ("School run", "Drive the children to school.", "home"),
    ("Sports day", "It is sports day! Run the race with the children.", "park"),
    ("Pick-up time", "School is over. Pick up the children and drive home.", "school"),
    ("Afternoon in the park", "Take the kids to the park and play football.", "park"),
    ("Roast dinner", "Roast a chicken for dinner.", "home"),
    ("Self-defence class", "Teach the neighbourhood a self-defence lesson.", "park"),
    ("Hide and seek", "The kids are hiding. Find and catch all three!", "park"),
    ("Attendance", "Sign in at the school and collect your son's award.", "school"),
    ("Family night", "The day is done. Spend the evening with your family.", "home"),
]

CAR_STARTS = [(52, -42), (0, 0), (-52, -60), (0, 0), (-30, 66), (-60, -50)]  # 0 garage, 2 garden, 4 school lane, 5 driveway
CAR_HEIGHT = 0.3  # the car's origin (its centre of mass) above the road, with the wheels resting on it


def rect(anchor_min, anchor_max, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "AnchorMin": list(anchor_min), "AnchorMax": list(anchor_max),
            "Pivot": list(pivot), "AnchoredPosition": list(pos), "SizeDelta": list(size)}


def full():
    return rect((0, 0), (1, 1), size=(0, 0))


def image(colour, **fields):
    c = {"type": "Image", "Colour": colour}
    c.update(fields)
    return c


def text(value, size=40, colour="#ffffff", align="MiddleCenter"):
    return {"type": "Text", "Text": value, "FontSize": size, "Colour": colour, "Alignment": align,
            "PointerTarget": False}


def button(oid, name, label, target, method, anchor, pos, size=(320, 110), colour="#2d6cdf", arg=None, active=True,
           keys=None):
    binding = {"target": target, "method": method}
    if arg is not None:
        binding["arg"] = arg
    comps = [rect(anchor, anchor, pos, size), image(colour), {"type": "Button", "OnClick": [binding]}]
    if keys:
        comps.append({"type": "ButtonShortcut", "Keys": keys})
    return {"id": oid, "name": name, "active": active,
            "components": comps,
            "children": [{"name": "Label", "components": [full(), text(label, 40)]}]}


def focus(first, back=None, navigation=True, pause_on_focus_loss=False):
    """The keys' and controller's way into a popup: the button focused first and the one Back presses."""
    group = {"type": "FocusGroup", "FirstSelected": "@%s:Button" % first if first else None,
             "BackButton": "@%s:Button" % back if back else None}
    if not navigation:
        group["Navigation"] = False
    if pause_on_focus_loss:
        group["PauseOnFocusLoss"] = True
    return group


def panel(oid, name, colour, size, children, active=False, extra=None):
    comps = [rect((0.5, 0.5), (0.5, 0.5), (0, 0), size), image(colour)]
    if extra:
        comps += extra
    return {"id": oid, "name": name, "active": active, "components": comps, "children": children}


def label(name, value, pos, size=(900, 120), font=44, oid=None):
    o = {"name": name, "components": [rect((0.5, 0.5), (0.5, 0.5), pos, size), text(value, font)]}
    if oid:
        o["id"] = oid
    return o


HOUSE_STOREY = 3.0  # metres a storey of the plain houses (tools/models/town.py)


def house(name, at, colour, storeys, yaw):
    """A plain house of the blocks (model:town/house_COLOUR_STOREYS): solid up to its roof."""
    h = storeys * HOUSE_STOREY
    return {"name": name, "transform": {"position": [at[0], 0, at[1]], "rotation": [0, yaw, 0]},
            "components": [{"type": "ModelRenderer", "Model": "model:town/house_%s_%d" % (colour, storeys)},
                           {"type": "BoxCollider", "Size": [12, h, 12], "Centre": [0, h / 2, 0]}]}


def town():
    children = [{"name": "Ground", "transform": {"position": [0, -0.5, 0], "scale": [400, 1, 400]},
                 "components": [{"type": "MeshRenderer", "Mesh": "Box", "Material": "material:town/grass"},
                                {"type": "BoxCollider", "Size": [1, 1, 1]}]}]
    # The street grid: avenues every 50 m each way, all at one height. Where two cross, their
    # tops lie in one plane in one material, so neither a step nor flicker shows there.
    for i, c in enumerate(range(-100, 101, 50)):
        children.append({"name": "Street NS %d" % i, "transform": {"position": [c, 0.01, 0], "scale": [8, 0.02, 240]},
                         "components": [{"type": "MeshRenderer", "Mesh": "Box", "Material": "material:town/road"}]})
        children.append({"name": "Street EW %d" % i, "transform": {"position": [0, 0.01, c], "scale": [240, 0.02, 8]},
                         "components": [{"type": "MeshRenderer", "Mesh": "Box", "Material": "material:town/road"}]})
    # Houses fill the blocks, kept clear of the places' marker areas.
    colours = ["cream", "brick", "blue"]
    k = 0
    for bx in range(-100, 100, 50):
        for bz in range(-100, 100, 50):
            for (dx, dz) in ((12, 12), (38, 12), (12, 38), (38, 38)):
                x, z = bx + dx, bz + dz
                if any(math.hypot(x - px, z - pz) < 26 for (px, pz) in PLACES.values()):
                    continue
                if not clear_of_buildings(x, z, 9.5):
                    continue  # a turned house reaches 8.5 m from its middle
                storeys = 2 + (k * 7) % 9 // 3
                children.append(house("House %d" % k, (x, z), colours[k % 3], storeys, (k * 17) % 30))
                k += 1
    # The places' buildings and grounds (their own models and colliders) are the landmarks.
    children += buildings()
    # Benches and bins on the main street's east pavement, facing the street (not solid).
    for i, (kind, z) in enumerate((("street_bench", 18), ("litter_bin", 22.5), ("street_bench", 27), ("litter_bin", 31.5))):
        children.append({"name": "Street %s %d" % (kind.split("_")[1], i), "transform": {"position": [6.6, 0, z], "rotation": [0, -90, 0]},
                         "components": [{"type": "ModelRenderer", "Model": "model:props/" + kind}]})
    # Traffic lights on the four corners of the main crossing, each facing the traffic that
    # comes towards it across the crossing (not solid: people on the pavement pass them).
    for i, (x, z, yaw) in enumerate(((5.4, 5.4, 180), (-5.4, 5.4, 90), (-5.4, -5.4, 0), (5.4, -5.4, -90))):
        children.append({"name": "Traffic light %d" % i, "transform": {"position": [x, 0, z], "rotation": [0, yaw, 0]},
                         "components": [{"type": "ModelRenderer", "Model": "model:town/traffic_light"}]})
    for i in range(24):
        a = i * 2 * math.pi / 24
        x, z = 110 * math.cos(a), 110 * math.sin(a)
        children.append({"name": "Tree %d" % i, "transform": {"position": [round(x, 2), 0, round(z, 2)], "rotation": [0, i * 37 % 360, 0]},
                         "components": [{"type": "ModelRenderer", "Model": "model:town/tree_" + ("pine" if i % 3 == 1 else "round")}]})
    return {"id": "town", "name": "Town", "children": children}


# --- The buildings: models and colliders from the one layout table -------------------

# What swings each animated fixture: the appliances' flag "open" (the kitchen tasks raise it), the
# wardrobe's, the cell doors' and the park swing seats' animators that swing them once enabled (the
# dressing task, the unlock script and the swing task enable them), the gate's "Open".
DOOR_ANIMATORS = {"fridge_door": ("animator:appliance", True), "oven_door": ("animator:appliance", True),
                  "wardrobe_door": ("animator:wardrobe", False), "jail_door": ("animator:jail_door", False),
                  "gate": ("animator:door", True), "swing_seat": ("animator:swing", False)}


def _r(v):
    return round(v, 3)


def buildings():
    """Each building and ground of the layout as one model (one draw), its walls and solid
    fixtures as box colliders, the fixtures a task swings as objects with stable ids."""
    models = []
    for b in TL.BUILDINGS:
        x0, z0, x1, z1 = b["rect"]
        models.append({"name": b["title"], "transform": {"position": [_r((x0 + x1) / 2), 0, _r((z0 + z1) / 2)]},
                       "components": [{"type": "ModelRenderer", "Model": "model:town/" + b["name"]}]})
    colliders = [{"name": name, "transform": {"position": [_r(c[0]), _r(c[1]), _r(c[2])]},
                  "components": [{"type": "BoxCollider", "Size": [_r(s[0]), _r(s[1]), _r(s[2])]}]}
                 for name, c, s in TL.solid_boxes()]
    doors = []
    for fixtures in TL.FIXTURES.values():
        for f in fixtures:
            if not f["id"]:
                continue
            controller, enabled = DOOR_ANIMATORS[f["kind"]]
            animator = {"type": "Animator", "Controller": controller}
            if not enabled:
                animator["enabled"] = False
            yaw = f["yaw"] + (180 if f["kind"] == "gate" else 0)  # the gate stands folded back along its fence
            doors.append({"id": f["id"], "name": f["name"][0].upper() + f["name"][1:],
                          "transform": {"position": [_r(f["at"][0]), _r(f["y"]), _r(f["at"][1])], "rotation": [0, yaw, 0]},
                          "components": [{"type": "ModelRenderer", "Model": "model:town/" + f["kind"]}, animator]})
    parked = []
    for f in TL.FIXTURES["hospital"]:
        if f["kind"] == "ambulance":
            sx, sy, sz = f["size"]
            parked.append({"name": "Parked ambulance",
                           "transform": {"position": [f["at"][0], CAR_HEIGHT, f["at"][1]], "rotation": [0, f["yaw"], 0]},
                           "components": [{"type": "BoxCollider", "Size": [sx, sy, sz], "Centre": [0, _r(sy / 2 - CAR_HEIGHT), 0]}],
                           "children": [car_model("parkedambulance_body", "Body", "cars/ambulance")]})
    # Empty points at every doorway and room middle, for scripts and level fragments to
    # walk to ("Town/Doorways/Home front door", "Town/Rooms/Home kitchen").
    doorways, rooms = [], []
    for b in TL.BUILDINGS:
        for name, (x, z), _ in b["doorways"]:
            doorways.append({"name": "%s %s" % (b["title"], name), "transform": {"position": [x, 0, z]}})
        for r in b["rooms"]:
            x, z = TL.room_spot(r)
            rooms.append({"name": "%s %s" % (b["title"], r["name"]), "transform": {"position": [_r(x), 0, _r(z)]}})
    return [{"name": "Buildings", "children": models + parked},
            {"name": "Colliders", "children": colliders},
            {"name": "Doors", "children": doors},
            {"name": "Doorways", "children": doorways},
            {"name": "Rooms", "children": rooms}]


def clear_of_buildings(x, z, half):
    """Whether a square of half side `half` at (x, z) keeps off every building and ground of the layout."""
    for x0, z0, x1, z1 in TL.occupied_rects():
        if x0 - half < x < x1 + half and z0 - half < z < z1 + half:
            return False
    return True


def route_clear(corners, margin=0.6):
    """Whether a walking loop through `corners` passes no solid part of the town."""
    for (ax, az), (bx, bz) in zip(corners, corners[1:] + corners[:1]):
        n = int(math.hypot(bx - ax, bz - az) * 2) + 1
        for i in range(n + 1):
            t = i / n
            x, z = ax + (bx - ax) * t, az + (bz - az) * t
            for _, c, s in TL.solid_boxes():
                if abs(x - c[0]) < s[0] / 2 + margin and abs(z - c[2]) < s[2] / 2 + margin:
                    return False
    return True


def street_lamps():
    """Lamp posts along the pavements of the street grid, away from the places' marker areas.
    Their light (a bright head and a pool on the ground) is a group of its own, shown only
    by the levels that happen after dark."""
    posts, lit = [], []
    k = 0
    for c in range(-100, 101, 50):
        for t in range(-105, 106, 30):
            if any(abs(t - g) < 8 for g in range(-100, 101, 50)):
                continue  # not in a crossing
            for (x, z) in ((c + 5.6, t), (t, c - 5.6)):
                if any(math.hypot(x - px, z - pz) < 12 for (px, pz) in PLACES.values()):
                    continue
                posts.append({"name": "Lamp %d" % k, "transform": {"position": [round(x, 2), 0, round(z, 2)]},
                              "components": [{"type": "ModelRenderer", "Model": "model:town/lamp_post"}]})
                lit.append({"name": "Lamp light %d" % k, "transform": {"position": [round(x, 2), 4.5, round(z, 2)],
                                                                       "scale": [0.55, 0.4, 0.55]},
                            "components": [{"type": "MeshRenderer", "Mesh": "Sphere",
                                            "Material": "material:lights/lamp_glow"}]})
                lit.append({"name": "Lamp pool %d" % k, "transform": {"position": [round(x, 2), 0.035, round(z, 2)],
                                                                      "scale": [0.9, 1, 0.9]},
                            "components": [{"type": "MeshRenderer", "Mesh": "Plane",
                                            "Material": "material:lights/lamp_pool"}]})
                k += 1
    return {"id": "streetlamps", "name": "StreetLamps",
            "children": posts + [{"id": "streetlights", "name": "Lights", "active": False, "children": lit}]}


# --- The living town: walkable ground and the people and traffic on it -------------

# Traffic keeps to the outer streets (x = +-100, z = 100) and comes back along the
# southern edge beyond the grid, well away from every place a level is played at.
TRAFFIC_LOOP = [(102, -115), (102, 102), (-102, 102), (-102, -115)]
TRAFFIC_CARS = 8
TRAFFIC_COLOURS = ["town/house_blue", "town/house_cream", "town/house_brick", "town/landmark"]
# Pedestrians loop round blocks on the pavements, 5.5 m in from the streets' centre lines.
PEDESTRIAN_BLOCKS = [(-100, -100), (-50, -100), (0, -50), (-100, 0), (0, 0), (50, 0), (-50, 50), (0, 50),
                     (50, 50), (50, -100)]
PEDESTRIANS_PER_BLOCK = 4
PEDESTRIAN_LOOKS = ["town/player_2", "town/player_3", "town/house_cream", "town/house_brick", "town/house_blue"]
BUS_STOP = (14, 2)      # on the pavement of the main crossing's eastern street
CAFE = (-16, 18)        # the internet cafe on the main street


# --- Models: the cast and the cars (tools/models, assets/models) ---------------------

# The player's models by index (PlayerActive): plain clothes, uniform, and the two children.
PLAYER_MODELS = ["people/mother", "people/mother_police", "people/daughter", "people/son"]
# Who wears each of the townsfolk's looks.
PERSON_FOR_LOOK = {"town/player_2": "people/pedestrian_a", "town/player_3": "people/pedestrian_b",
                   "town/house_cream": "people/pedestrian_c", "town/house_brick": "people/pedestrian_d",
                   "town/house_blue": "people/cafe_customer"}
TRAFFIC_MODELS = ["cars/traffic_red", "cars/traffic_yellow", "cars/traffic_green", "cars/traffic_white"]
# A car's model stands on its wheels: the body's origin sits this far below the car's own.
CAR_MODEL_DROP = -CAR_HEIGHT + 0.02


def person_model(oid, name, look, animator):
    """A character's visual: the person model for its look, played by its animator."""
    return {"id": oid, "name": name,
            "components": [{"type": "Animator", "Controller": animator},
                           {"type": "ModelRenderer", "Model": "model:" + PERSON_FOR_LOOK.get(look, "people/pedestrian_a")}]}


def player_model(i):
    return {"id": "model%d" % i, "name": "Model %d" % i, "active": False,
            "components": [{"type": "Animator", "Controller": "animator:player"},
                           {"type": "ModelRenderer", "Model": "model:" + PLAYER_MODELS[i]}]}


def car_model(oid, name, kind):
    """A car's visual; the police car's body wears the livery material the level controller swaps."""
    renderer = {"type": "ModelRenderer", "Model": "model:" + kind}
    if kind == "police":
        renderer = {"type": "ModelRenderer", "Model": "model:cars/police",
                    "Materials": [{"Slot": "body", "Material": "material:cars/police_body"}]}
    # The wheels roll with the car and the front ones turn with its steering.
    return {"id": oid, "name": name, "transform": {"position": [0, CAR_MODEL_DROP, 0]},
            "components": [renderer, {"type": "CarWheels"}]}


def navigation_surfaces():
    """The town's solid ground and buildings make the navigation mesh: the
    ground is walkable, houses are holes walked round. A coarser cut than the
    default keeps the build at a level start short for a town this size."""
    return [{"type": "NavMeshSurface", "AgentRadius": 0.35, "AgentHeight": 1.8, "CellSize": 0.3, "CellHeight": 0.1,
             "TileSize": 96, "BakedMesh": "town"}]


def townsperson(oid, name, pos, look, animator="animator:townsfolk", active=True, tag="Untagged", components=None,
                body=False, yaw=0):
    """A character: its behaviour on the object, its look on the child "Model" (a model can replace it).
    With `body` it has a trigger capsule and a kinematic body, so volumes notice it; it blocks nobody."""
    comps = []
    if body:
        comps += [{"type": "CapsuleCollider", "IsTrigger": True, "Radius": 0.35, "Height": 1.7, "Centre": [0, 0.85, 0]},
                  {"type": "Rigidbody", "IsKinematic": True, "UseGravity": False}]
    comps += components or []
    o = {"id": oid, "name": name, "tag": tag, "transform": {"position": [pos[0], 0, pos[1]], "rotation": [0, yaw, 0]},
         "components": comps,
         "children": [person_model(oid + "_model", "Model", look, animator)]}
    if not active:
        o["active"] = False
    return o


def seated(oid, name, pos, look, yaw=0, active=True):
    """A seated figure: lower, on the seat's height, playing the seated state."""
    # The seated clip lowers the hips onto a seat at chair height.
    return townsperson(oid, name, pos, look, animator="animator:townsfolk_seated", active=active, yaw=yaw)


def walker_agent(speed):
    return {"type": "NavMeshAgent", "Speed": speed, "Radius": 0.35, "Height": 1.7, "AngularSpeed": 240, "Acceleration": 6}


def volume(oid, name, pos, size, components):
    return {"id": oid, "name": name, "transform": {"position": [pos[0], 0, pos[1]]},
            "components": [{"type": "BoxCollider", "IsTrigger": True, "Size": list(size), "Centre": [0, size[1] / 2, 0]}]
            + components}


def pedestrians():
    """People looping round the blocks; each starts at its own point of the loop."""
    routes, people = [], []
    k = 0

    def loop(bx, bz):
        lo_x, hi_x, lo_z, hi_z = bx + 5.5, bx + 44.5, bz + 5.5, bz + 44.5
        return [(lo_x, lo_z), (hi_x, lo_z), (hi_x, hi_z), (lo_x, hi_z)]

    # Blocks whose pavement loop a building stands on are left to the others, which take
    # their walkers, so the town keeps its crowd.
    blocks = [(b, block) for b, block in enumerate(PEDESTRIAN_BLOCKS) if route_clear(loop(*block))]
    per_block = -(-len(PEDESTRIAN_BLOCKS) * PEDESTRIANS_PER_BLOCK // len(blocks))
    for b, (bx, bz) in blocks:
        corners = loop(bx, bz)
        if b % 2:
            corners.reverse()  # half of them go round the other way
        ids = ["pedroute%d_%d" % (b, i) for i in range(4)]
        routes.append({"id": "pedroute%d" % b, "name": "Route %d" % b,
                       "children": [{"id": ids[i], "name": "Point %d" % i,
                                     "transform": {"position": [corners[i][0], 0, corners[i][1]]}} for i in range(4)]})
        for n in range(per_block):
            start = n % 4
            # Set off from a corner (or, the second time round, halfway along its leg) towards
            # the next, the route taken in turn from there.
            points = ["@" + ids[(start + 1 + i) % 4] for i in range(4)]
            (ax, az), (cx, cz) = corners[start], corners[(start + 1) % 4]
            t = 0.5 * (n // 4) / max(1, (per_block - 1) // 4)
            x, z = ax + (cx - ax) * t, az + (cz - az) * t
            people.append(townsperson("ped%d" % k, "Pedestrian %d" % k, (x, z), PEDESTRIAN_LOOKS[k % len(PEDESTRIAN_LOOKS)],
                                      animator="animator:pedestrian",
                                      components=[walker_agent(1.1 + 0.1 * (k % 5)), {"type": "Patrol", "points": points}]))
            k += 1
    return [{"id": "pedroutes", "name": "Pedestrian routes", "children": routes},
            {"id": "pedestrians", "name": "Pedestrians", "children": people}]


def traffic():
    """Cars that set off one after another round the outer loop (onai_car starts each car's onAi)."""
    loop = TRAFFIC_LOOP
    points = [{"id": "trafficwp%d" % i, "name": "Waypoint %d" % i, "transform": {"position": [x, 0, z]}}
              for i, (x, z) in enumerate(loop)]
    # Places along the loop, spread evenly by distance.
    legs = [(loop[i], loop[(i + 1) % len(loop)]) for i in range(len(loop))]
    lengths = [math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in legs]
    total = sum(lengths)
    cars, starters = [], []
    for c in range(TRAFFIC_CARS):
        d = total * c / TRAFFIC_CARS + 30
        leg = 0
        while d > lengths[leg]:
            d -= lengths[leg]
            leg = (leg + 1) % len(legs)
        (ax, az), (bx, bz) = legs[leg]
        t = d / lengths[leg]
        x, z = ax + (bx - ax) * t, az + (bz - az) * t
        yaw = math.degrees(math.atan2(bx - ax, bz - az))
        route = ["@trafficwp%d" % ((leg + 1 + i) % len(loop)) for i in range(len(loop))]
        cid = "traffic%d" % c
        cars.append({"id": cid, "name": "Traffic car %d" % c, "tag": "Untagged",
                     "transform": {"position": [round(x, 2), CAR_HEIGHT, round(z, 2)], "rotation": [0, round(yaw, 1), 0]},
                     "components": [{"type": "Rigidbody", "Mass": 1000, "Drag": 0.2},
                                    {"type": "BoxCollider", "Size": [1.8, 1.2, 4.2], "Centre": [0, 0.7, 0]},
                                    {"type": "VehicleBody"},
                                    {"type": "AICarController", "enabled": False, "Route": route, "Loop": True,
                                     "MaxSpeed": 10, "CornerSpeed": 6, "WaypointRadius": 6},
                                    {"type": "MinimapMarker", "enabled": False},
                                    {"type": "onAi", "enabled": False, "startwait": round(0.5 + 1.5 * c, 2)}],
                     "children": [car_model(cid + "_body", "Body", TRAFFIC_MODELS[c % len(TRAFFIC_MODELS)])]})
        starters.append({"type": "onai_car", "car": "@" + cid})
    return [{"id": "trafficroute", "name": "Traffic route", "children": points},
            {"id": "traffic", "name": "Traffic", "components": starters, "children": cars}]


def bus_stop():
    """Passengers wait at the stop; whatever stops there (the bus, the patrol car,
    the player) sends them walking to the bench by the shops, where the seated
    ones sit down when someone arrives."""
    x, z = BUS_STOP
    bench = (x + 6, z + 12)
    idle = [townsperson("busidle%d" % i, "Waiting passenger %d" % i, (x + 1.2 * i, z), PEDESTRIAN_LOOKS[i], yaw=-90)
            for i in range(3)]
    route_ids = ["buswp%d" % i for i in range(2)]
    route = [{"id": route_ids[0], "name": "Bench", "transform": {"position": [bench[0], 0, bench[1]]}},
             {"id": route_ids[1], "name": "Shops", "transform": {"position": [x + 6, 0, z + 30]}}]
    walking = [townsperson("buswalk%d" % i, "Walking passenger %d" % i, (x + 1.2 * i, z), PEDESTRIAN_LOOKS[i],
                           animator="animator:pedestrian", active=False, body=True,
                           components=[walker_agent(1.2), {"type": "Patrol", "points": ["@" + r for r in route_ids]}])
               for i in range(3)]
    sitting = [seated("bussit%d" % i, "Seated passenger %d" % i, (bench[0] + 1.0 * i, bench[1] + 1.5), PEDESTRIAN_LOOKS[i + 1],
                      yaw=180, active=False) for i in range(2)]
    return {"id": "busstop", "name": "Bus stop", "children": [
        volume("busstopvolume", "Stop", (x + 1.2, z - 2.5), (6, 3, 3),
               [{"type": "Idle2Walk", "IdlePassangers": ["@busidle%d" % i for i in range(3)],
                 "WalkPassangers": ["@buswalk%d" % i for i in range(3)]}]),
        volume("busbench", "Bench", bench, (4, 3, 3), [{"type": "Walk2Sit", "SitInPassanger": ["@bussit%d" % i for i in range(2)]}]),
        {"id": "busroute", "name": "Passenger route", "children": route}] + idle + walking + sitting}


def cafe():
    """Customers of the internet cafe: two already at their screens, two walking
    in from the street who sit down when they reach their seats (sit_bots takes
    the walker tagged AI_Bot whose name it waits for)."""
    x, z = CAFE
    children = [seated("cafeseated%d" % i, "Seated customer %d" % i, (x + 2.0 * i, z + 4), PEDESTRIAN_LOOKS[i + 2], yaw=180)
                for i in range(2)]
    for i in range(2):
        seat = (x + 4 + 2.0 * i, z + 4)
        name = "Cafe customer %d" % i
        children.append(volume("cafeseat%d" % i, "Seat %d" % i, seat, (1.2, 2, 1.2),
                               [{"type": "sit_bots", "sit_model": "@cafesat%d" % i, "name": name}]))
        children.append(seated("cafesat%d" % i, "Customer %d at the screen" % i, seat, PEDESTRIAN_LOOKS[i], yaw=180, active=False))
        children.append({"id": "cafeseatwp%d" % i, "name": "Seat %d waypoint" % i, "transform": {"position": [seat[0], 0, seat[1]]}})
        children.append(townsperson("cafewalker%d" % i, name, (x + 4 + 2.0 * i, z - 10 - 3 * i), PEDESTRIAN_LOOKS[i + 3],
                                    tag="AI_Bot", body=True,
                                    components=[walker_agent(1.3),
                                                {"type": "Patrolling_AI_Bot", "walk_speed": 1.3, "stoping_distance": 0.2,
                                                 "wp_no": 0, "waypoints": ["@cafeseatwp%d" % i], "start": True}]))
    return {"id": "cafe", "name": "Internet cafe", "children": children}


def population():
    """Everyone who lives in the town, in every level: they walk, drive, wait
    and sit without ever standing in the player's way (nobody on foot has a
    solid body, and the traffic keeps to the outer streets)."""
    return {"id": "population", "name": "Population",
            "children": pedestrians() + traffic() + [bus_stop(), cafe()]}


def canvas_children():
    return [
        {"id": "trackpad", "name": "TrackPad",
         # Invisible but a pointer target: drags on the right half turn the camera.
         "components": [rect((0.5, 0), (1, 1), size=(0, 0), pivot=(0, 0)), image([1, 1, 1, 0]),
                        {"type": "TouchControlsLookPad"}]},
        {"id": "joystick", "name": "Joystick", "active": False,
         "components": [rect((0, 0), (0, 0), (260, 260), (320, 320)), image([1, 1, 1, 0.25]),
                        {"type": "TouchControlsStick", "Radius": 140, "Knob": "@knob:RectTransform"}],
         "children": [{"id": "knob", "name": "Knob", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (130, 130)),
                                                                     image([1, 1, 1, 0.6], PointerTarget=False)]},
                      # The first time the stick shows: how to walk with the device in hand.
                      device_hint("WalkHint", "Drag the stick to walk", "W A S D or the arrows to walk",
                                  "Left stick to walk",
                                  [rect((0, 1), (0, 1), (0, 60), (900, 60), pivot=(0, 0.5)),
                                   text("", 36, "#ffffff", "MiddleLeft")], once="HintWalk")]},
        {"id": "controls", "name": "Controls", "active": False,
         "components": [rect((1, 0), (1, 0), (-260, 260), (420, 300))],
         "children": [
             {"id": "sprint", "name": "Sprint",
              "components": [rect((0.5, 0.5), (0.5, 0.5), (-100, 40), (170, 170)), image("#f2b134"),
                             {"type": "TouchControlsButton", "ButtonName": "Sprint"},
                             {"type": "TouchControlsButtonSprites"}],
              "children": [{"name": "Label", "components": [full(), text("RUN", 36, "#202020")]}]},
             {"id": "eat", "name": "Eat",
              "components": [rect((0.5, 0.5), (0.5, 0.5), (110, -40), (150, 150)), image("#69b34c"),
                             {"type": "TouchControlsButton", "ButtonName": "Eating"}],
              "children": [{"name": "Label", "components": [full(), text("EAT", 32, "#202020")]}]},
             # Off until a fight level shows it (police level 4); it comes and goes with the other controls.
             {"id": "strikebtn", "name": "Strike", "active": False,
              "components": [rect((0.5, 0.5), (0.5, 0.5), (-120, 230), (170, 170)), image("#e0563b"),
                             {"type": "TouchControlsButton", "ButtonName": "Fire1"}],
              "children": [{"name": "Label", "components": [full(), text("STRIKE", 30, "#ffffff")]}]}]},
        # Her health, shown from the first sting (police level 4); below the top buttons at every screen shape.
        {"id": "hpback", "name": "HealthBack", "active": False,
         "components": [rect((0.5, 1), (0.5, 1), (0, -215), (420, 36)), image([0, 0, 0, 0.6], PointerTarget=False)],
         "children": [{"id": "hpbar", "name": "HealthBar",
                       "components": [full(), image("#40c050", FillMethod="Horizontal", FillAmount=1, PointerTarget=False)]}]},
        # CarDoorButtons puts it beside the car's door on screen as it shows. Its place here, beside the action
        # button and level with it (clear of the top buttons on wide screens), is for a scene without a door point.
        car_button("carin", "CarIn", "GET IN", "CarEnter", None, (1, 0), (-960, 440)),
        # Left of and above the run and eat buttons, clear of them on every screen shape.
        button("action", "ActionButton", "ACTION", "@level:GameManager", "ButtonClickSound", (1, 0), (-640, 440),
               (260, 260), "#e0563b", active=False, keys=["F", "PadY"]),
        # The coins she has, always in sight beside the minimap.
        {"id": "coins", "name": "Coins",
         "components": [rect((0, 1), (0, 1), (500, -80), (260, 92)), image("#ffffff", Sprite="sprite:ui/bar",
                                                                         PointerTarget=False)],
         "children": [{"name": "Icon", "components": [rect((0, 0.5), (0, 0.5), (46, 0), (74, 74)),
                                                      image("#ffffff", Sprite="sprite:ui/icon_coin", PointerTarget=False)]},
                      {"id": "coinstotal", "name": "Total",
                       "components": [rect((0, 0), (1, 1), (44, 0), (-110, 0)), text("0", 46, "#ffe27a", "MiddleLeft"),
                                      {"type": "SettingLabel", "Key": "TotalMoney"}]}]},
        {"id": "minimap", "name": "MiniMap",
         # Waits off the left edge; the instruction box's OK slides it in.
         "components": [rect((0, 1), (0, 1), (-200, -180), (300, 300)), image([0.1, 0.15, 0.2, 0.85]),
                        {"type": "RectMask"},
                        {"type": "MinimapController", "Target": "@player", "Map": "@map:RectTransform"},
                        # The next marker as a gold pin, on the map's rim while it lies beyond it.
                        {"type": "MinimapGoal", "Icon": "sprite:ui/icon_goal", "IconSize": [46, 46]},
                        {"type": "MoveTween", "enabled": False, "Time": 0.5, "EaseType": "easeOutCubic",
                         "FPosition": [180, -180, 0]}],
         "children": [{"id": "map", "name": "Map", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (800, 800)),
                                                                   image("#ffffff", Sprite="sprite:ui/town_map",
                                                                         PointerTarget=False)]},
                      # Her place on the map: always the middle.
                      {"name": "You", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (40, 40)),
                                                     image("#ffffff", Sprite="sprite:ui/icon_player", PointerTarget=False)]}]},
        marker_pointer(),
        {"id": "tagbar", "name": "Tagbar", "active": False,
         # Below the top buttons and the race's signs, and narrow enough to clear the minimap on a 4:3 screen.
         "components": [rect((0.5, 1), (0.5, 1), (0, -360), (600, 80)), image([0, 0, 0, 0.5])],
         "children": [label("Names", "Mom   Ali   Sara", (0, 0), (600, 80), 40)]},
        {"id": "skipcut", "name": "SkipButton", "active": False,
         "components": [rect((1, 1), (1, 1), (-140, -60), (220, 90)), image("#444444"), {"type": "Button"},
                        {"type": "ButtonShortcut", "Keys": ["Return", "PadA"]}],
         "children": [{"name": "Label", "components": [full(), text("SKIP", 36)]}]},
        # The cutscenes' caption, typed in letter by letter along the bottom of the screen.
        {"id": "cutpanel", "name": "CutscenePanel", "active": False,
         "components": [rect((0.5, 0), (0.5, 0), (0, 150), (1500, 200)), image([0, 0, 0, 0.65])],
         "children": [{"id": "cuttext", "name": "Caption",
                       "components": [rect((0, 0), (1, 1), size=(-80, -40)), text("", 44, align="MiddleLeft")]}]},
    ]


def marker_pointer():
    """The way to the next marker while it is off screen: a gold dart at the screen's edge and how far."""
    return {"id": "markerguide", "name": "MarkerPointer",
            "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (0, 0)),
                           {"type": "MarkerPointer", "Pointer": "@markerpointer:RectTransform",
                            "Arrow": "@markerarrow:RectTransform", "Distance": "@markerdistance:Text",
                            "Follow": "@minimap:MinimapController", "Cameras": ["@maincam:Camera", "@carcam:Camera"],
                            "Margin": 110}],
            "children": [{"id": "markerpointer", "name": "Pointer", "active": False,
                          "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (120, 120))],
                          "children": [{"id": "markerarrow", "name": "Arrow",
                                        "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (110, 110)),
                                                       image("#ffffff", Sprite="sprite:ui/pointer_arrow",
                                                             PointerTarget=False)]},
                                       {"id": "markerdistance", "name": "Distance",
                                        "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -80), (200, 44)),
                                                       text("", 32, "#ffe27a")]}]}]}


def star_pick(n):
    """Star button n of the rating popup: a dim star that stays, and the lit star inside it that RateUs switches."""
    return {"id": "star%d" % n, "name": "Star %d" % n,
            "components": [rect((0.5, 0.5), (0.5, 0.5), (-360 + 180 * (n - 1), 60), (150, 150)), image("#5a4a7a"),
                           {"type": "Button", "OnClick": [{"target": "@ratebox:RateUs", "method": "PickStar", "arg": n}]}],
            "children": [{"id": "star%dlit" % n, "name": "Lit", "active": False,
                          "components": [full(), image("#f2b134", PointerTarget=False)]},
                         {"name": "Label", "components": [full(), text("%d" % n, 48, "#202020")]}]}


PROMOTED_APPS = ["com.torvask.citydriver", "com.torvask.farmday", "com.torvask.petclinic"]


def success_banner():
    """The cross-promotion banner of the success screen: the next promoted app at each success."""
    return {"id": "successbanner", "name": "SuccessBanner",
            # Between the replay and home buttons, clear of the ad banner panel below the box.
            "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -230), (360, 96)), image("#ffffff", Sprite="sprite:frontend/promo_0"),
                           {"type": "Button", "OnClick": [{"target": "@successbanner:SuccessBanner", "method": "BannerLink"}]},
                           {"type": "SuccessBanner", "BannerImage": "@successbanner:Image",
                            "BannerSprites": ["sprite:frontend/promo_%d" % i for i in range(len(PROMOTED_APPS))],
                            "Bannerurl": PROMOTED_APPS}],
            "children": [{"name": "Label", "components": [rect((0.5, 0.5), (0.5, 0.5), (40, 0), (280, 90)),
                                                          text("More games", 34)]}]}


def video_canvas():
    """The rewarded offers of the level: the doubled reward and the skip, and the popup when no video is loaded."""
    return {"id": "videocanvas", "name": "VideoCanvas", "components": [{"type": "Canvas", "SortOrder": 3}],
            "children": [
                {"id": "videoback", "name": "VideoBack", "active": False, "components": [full(), image([0, 0, 0, 0.6])]},
                panel("novideo", "NoVideo", "#1f3b5c", (1000, 460), [
                    label("Text", "No video right now. Try again later.", (0, 80), (900, 100), 48),
                    {"id": "novideook", "name": "OK",
                     "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -110), (320, 110)), image("#2d6cdf"),
                                    {"type": "Button", "OnClick": [{"target": "@doublevideo:WatchVideo", "method": "OffTarget",
                                                                    "arg": "@novideo"}]}],
                     "children": [{"name": "Label", "components": [full(), text("OK", 40)]}]}])]}


def video_offers():
    return [{"id": "doublevideo", "name": "DoubleRewardVideo",
             "components": [{"type": "WatchVideo", "NotAvailPopup": "@novideo:Image", "BgroundImage": "@videoback:Image",
                             "DoubleScore": True}]},
            {"id": "skipvideo", "name": "SkipLevelVideo",
             "components": [{"type": "WatchVideo", "NotAvailPopup": "@novideo:Image", "BgroundImage": "@videoback:Image",
                             "skipMainScene": True}]}]


def ad_loading_panel():
    """The short ad loading panel before the pause and settings boxes; the newest panel wins across scene loads."""
    return {"id": "adload", "name": "AdLoad",
            "components": [{"type": "AdLoad", "loadingCanvas": "@adoverlay:Canvas", "loadingFiller": "@adfiller:Image"}],
            "children": [{"id": "adoverlay", "name": "Overlay", "components": [{"type": "Canvas", "SortOrder": 50}],
                          "children": [{"name": "Dim", "components": [full(), image([0, 0, 0, 0.75])]},
                                       label("Text", "Loading...", (0, 60), (900, 100), 56),
                                       {"name": "BarBack", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -40), (800, 40)),
                                                                          image("#2a3442", PointerTarget=False)]},
                                       {"id": "adfiller", "name": "Filler",
                                        "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -40), (800, 40)),
                                                       image("#f2b134", FillMethod="Horizontal", FillAmount=0,
                                                             PointerTarget=False)]}]}]}


def popup_children():
    result = [
        {"id": "fadeimage", "name": "FadeImage", "active": False, "components": [full(), image("#000000")]},
        {"id": "fadecut", "name": "FadeCutScene", "active": False,
         "components": [full(), image("#000000"), {"type": "CanvasGroup", "Alpha": 0, "BlocksPointer": False}]},
        {"id": "fadetext", "name": "FadeCaption", "active": False,
         "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (1400, 200)), text("", 56)]},
        {"id": "popupback", "name": "PopupBack", "components": [full(), image([0, 0, 0, 0.6])]},
        panel("infobox", "InfoBox", "#1f3b5c", (1200, 560), [
            label("Title", "Today's task", (0, 200), (1000, 90), 52),
            {"id": "infotext", "name": "InfoText",
             "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 40), (1080, 220)), text("", 44)]},
            button("infook", "OK", "OK", "@level:GameManager", "InfoOK", (0.5, 0.5), (0, -190))], active=True,
              extra=[focus("infook", "infook")]),
        panel("successbox", "SuccessBox", "#1d5c3a", (1300, 760), [
            {"id": "prompt", "name": "Prompt",
             "components": [full(), {"type": "PreSuccess", "Successpopup": "@result", "TotalScore": "@prompttotal:Text",
                                     "Score_pref": "TotalMoney"}, focus("later", "later")],
             "children": [label("Well done", "Level complete!", (0, 260), (1000, 100), 64),
                          # What the level paid, until a doubled reward writes the new total here.
                          {"id": "prompttotal", "name": "Coins", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 110), (800, 90)), text("+200 coins", 48)]},
                          button("double", "Double", "DOUBLE COINS", "@doublevideo:WatchVideo", "watchvideo", (0.5, 0.5), (-220, -200), (400, 120)),
                          button("later", "Later", "CONTINUE", "@prompt:PreSuccess", "Later", (0.5, 0.5), (220, -200), (400, 120))]},
            {"id": "result", "name": "Result", "active": False, "components": [full(), focus("next", "successhome")],
             "children": [label("Heading", "Level complete!", (0, 260), (1000, 100), 64),
                          {"id": "totalscore", "name": "Coins", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 110), (800, 90)), text("", 48)]},
                          button("next", "Next", "NEXT", "@level:GameManager", "SuccessNext", (0.5, 0.5), (0, -60)),
                          button("successrestart", "Restart", "REPLAY", "@level:GameManager", "SuccessRestart", (0.5, 0.5), (-360, -230)),
                          button("successhome", "Home", "HOME", "@level:GameManager", "Home", (0.5, 0.5), (360, -230)),
                          success_banner()]}],
              # The coins paid as the popup opens.
              extra=[{"type": "AudioSource", "Clip": "audio:sfx/coin", "Volume": 0.8}]),
        panel("failedbox", "FailedBox", "#6b1f1f", (1100, 600), [
            label("Heading", "Mission failed", (0, 180), (900, 100), 64),
            button("failrestart", "Restart", "TRY AGAIN", "@level:GameManager", "Restart", (0.5, 0.5), (-250, -120)),
            button("failhome", "Home", "HOME", "@level:GameManager", "Home", (0.5, 0.5), (250, -120))],
              extra=[focus("failrestart", "failhome")]),
        panel("pausebox", "PauseBox", "#2a2a40", (1100, 700), [
            label("Heading", "Paused", (0, 260), (900, 90), 60),
            {"id": "pauseinfo", "name": "PauseInfo", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 100), (980, 180)), text("", 40)]},
            button("resume", "Resume", "RESUME", "@level:GameManager", "Resume", (0.5, 0.5), (0, -80)),
            button("pauserestart", "Restart", "RESTART", "@level:GameManager", "Restart", (0.5, 0.5), (-260, -230)),
            button("pausehome", "Home", "HOME", "@level:GameManager", "Home", (0.5, 0.5), (260, -230))],
              extra=[focus("resume", "resume")]),
        panel("settingbox", "SettingBox", "#2a2a40", (1000, 600), [
            label("Heading", "Settings", (0, 200), (900, 90), 60),
            button("settingclose", "Close", "CLOSE", "@level:GameManager", "setting_off", (0.5, 0.5), (0, -180))],
              extra=[focus("settingclose", "settingclose")]),
        panel("ratebox", "RateBox", "#3b2a5c", (1200, 700), [
            {"id": "starpanel", "name": "Stars", "components": [full(), focus("ratelater", "ratelater")],
             "children": [label("Ask", "Enjoying the game? Rate us!", (0, 230), (1000, 90), 52)] +
                         [star_pick(n) for n in range(1, 6)] +
                         [button("ratesubmit", "Submit", "SUBMIT", "@ratebox:RateUs", "SubmitRating", (0.5, 0.5), (-220, -220)),
                          button("ratelater", "Later", "LATER", "@ratebox:RateUs", "Later", (0.5, 0.5), (220, -220))]},
            {"id": "feedback", "name": "Thanks", "active": False, "components": [full(), focus("ratedone", "ratedone")],
             "children": [label("Thanks", "Thank you!", (0, 80), (900, 100), 60),
                          button("ratedone", "Done", "DONE", "@ratebox:RateUs", "RatingDone", (0.5, 0.5), (0, -160))]}],
              extra=[{"type": "RateUs", "Submit_Btn": "@ratesubmit:Button",
                      "Stars": ["@star%dlit" % n for n in range(1, 6)], "star_Panel": "@starpanel",
                      "feedback_Panel": "@feedback", "GM": "@level:GameManager"}]),
        # The last level's screens follow the success prompt inside the success box: the same size as the
        # box, so they read as its next page rather than a second box laid over the first.
        panel("modecomplete", "ModeCompletePopup", "#1d5c3a", (1300, 760), [
            label("Heading", "Police mode complete!", (0, 260), (1000, 100), 64),
            button("tofamily", "FamilyMode", "FAMILY MODE", "@level:GameManager", "modeselection", (0.5, 0.5), (0, -40), (460, 120)),
            button("mchome", "Home", "HOME", "@level:GameManager", "Home", (0.5, 0.5), (0, -200))],
              extra=[focus("tofamily", "mchome")]),
        panel("finalpopup", "FinalPopup", "#1d5c3a", (1300, 760), [
            label("Heading", "What a day! Thanks for playing.", (0, 200), (1100, 100), 60),
            button("finalhome", "Home", "HOME", "@level:GameManager", "Home", (0.5, 0.5), (0, -160))],
              extra=[focus("finalhome", "finalhome")]),
        {"id": "bannerpanel", "name": "BannerPanel", "active": False,
         "components": [rect((0.5, 0), (0.5, 0), (0, 90), (1300, 150)), image([0, 0, 0, 0.4])]},
        # Shown once a run, by the canvas's SaveProblemNotice, when progress cannot be saved.
        {"id": "savenotice", "name": "SaveNotice", "active": False,
         "components": [rect((0.5, 1), (0.5, 1), (0, -90), (1100, 110)),
                        image([0.55, 0.1, 0.1, 0.9], PointerTarget=False)],
         "children": [{"id": "savenoticetext", "name": "Text", "components": [full(), text("", 40)]}]},
    ]
    return result


def car_button(oid, name, label_text, method, arg, anchor, pos):
    """A get-in or get-out button: the car interaction and the click sound; offered by CarDoorButtons."""
    binding = {"target": "@level:CarInteraction", "method": method}
    if arg is not None:
        binding["arg"] = arg
    return {"id": oid, "name": name, "active": False,
            "components": [rect(anchor, anchor, pos, (300, 120)), image("#2d8f5a"),
                           {"type": "Button", "OnClick": [binding, {"target": "@level:GameManager", "method": "ButtonClickSound"}]},
                           {"type": "ButtonShortcut", "Keys": ["F", "PadY"]}],
            "children": [{"name": "Label", "components": [full(), text(label_text + "  (F)", 38)]}]}


def pedal(oid, name, control, label_text, anchor, pos, size=(200, 200), colour="#3a3a3a"):
    return {"id": oid, "name": name,
            "components": [rect(anchor, anchor, pos, size), image(colour), {"type": "VehicleControlButton", "Control": control}],
            "children": [{"name": "Label", "components": [full(), text(label_text, 40)]}]}


def driving_canvas_children():
    """Steering on the left, pedals on the right, the get-out button above them."""
    return [pedal("steerleft", "Left", "Left", "<", (0, 0), (150, 170)),
            pedal("steerright", "Right", "Right", ">", (0, 0), (380, 170)),
            pedal("gas", "Gas", "Gas", "GAS", (1, 0), (-150, 190), (200, 260), "#2f7d32"),
            pedal("brake", "Brake", "Brake", "BRAKE", (1, 0), (-380, 170), (200, 200), "#8f2d2d"),
            car_button("carout", "CarOut", "GET OUT", "CarExit", 0, (1, 0), (-260, 440))]


def button_canvas_children():
    return [
        button("pausebtn", "Pause", "II", "@level:GameManager", "Pause", (1, 1), (-90, -90), (130, 130), "#333355"),
        button("settingbtn", "Settings", "SET", "@level:GameManager", "setting_on", (1, 1), (-240, -90), (130, 130), "#333355"),
        # Shown only while she drives (the car interaction switches it).
        button("sirenbtn", "Siren", "SIREN", "@level:GameManager", "ChnagePoliceSiren", (1, 1), (-400, -90), (160, 130), "#aa2222",
               active=False),
        button("skiplevel", "SkipLevel", "SKIP LEVEL", "@skipvideo:WatchVideo", "watchvideo", (1, 1), (-620, -90), (250, 130), "#555555"),
    ]


def success_camera():
    """The shot of her at a level's end: the jingle, and a burst of gold sparks around her."""
    return {"id": "successcam", "name": "SuccessCamera", "active": False,
            "transform": {"position": [0, 2.2, 3.5], "rotation": [15, 180, 0]},
            "components": [{"type": "Camera", "Depth": 5},
                           {"type": "AudioSource", "Clip": "audio:sfx/success_jingle", "Volume": 0.8}],
            "children": [{"id": "celebration", "name": "Celebration", "transform": {"position": [0, -1.3, 3.4]},
                          "components": [{"type": "ParticleSystem", "Look": "Sparks", "Loop": False, "Duration": 1.2,
                                          "EmissionRate": 70, "StartLifetime": 1.4, "StartSpeed": 3.5,
                                          "StartSize": 0.16, "StartColour": "#ffd34d", "MaxParticles": 160,
                                          "Gravity": 3.0, "Seed": 7}]}]}


def headlights():
    """The car's headlights, on in the levels after dark: two lenses and the light on the road ahead."""
    lenses = [{"name": "Lens %s" % side, "transform": {"position": [x, 0.75, 2.22], "scale": [0.38, 0.22, 0.06]},
               "components": [{"type": "MeshRenderer", "Mesh": "Box", "Material": "material:lights/headlight"}]}
              for side, x in (("left", -0.65), ("right", 0.65))]
    beam = {"name": "Beam", "transform": {"position": [0, -CAR_HEIGHT + 0.04, 8.5], "scale": [0.55, 1, 1.1]},
            "components": [{"type": "MeshRenderer", "Mesh": "Plane", "Material": "material:lights/headlight_beam"}]}
    return {"id": "headlights", "name": "Headlights", "active": False, "children": lenses + [beam]}


# --- The interface's look: the pictures of tools/sprites/make_interface_sprites.py ---------

# Flat colours of the layout above and the picture that replaces each.
SKIN_COLOURS = {"#2d6cdf": "blue", "#2d8f5a": "green", "#69b34c": "green", "#e0563b": "red", "#aa2222": "red",
                "#333355": "navy", "#444444": "grey", "#555555": "grey", "#f2b134": "orange", "#5a4a7a": "navy",
                "#3a3a3a": "grey", "#2f7d32": "green", "#8f2d2d": "red"}
SKIN_PANELS = {"#1f3b5c": "panel_navy", "#2a2a40": "panel_navy", "#1d5c3a": "panel_green", "#6b1f1f": "panel_red",
               "#3b2a5c": "panel_purple"}
# Buttons that show a picture: (icon, caption or None to keep the label, where the caption goes).
SKIN_ICONS = {
    "pausebtn": ("pause", "", None), "settingbtn": ("settings", "", None), "sirenbtn": ("siren", "", None),
    "skiplevel": ("skip", "Skip level", "right"), "sprint": ("run", "Run", "below"), "eat": ("eat", "Eat", "below"),
    "action": ("action", "", "below"), "carin": ("car_in", "Get in", "right"), "carout": ("car_out", "Get out", "right"),
    "next": ("next", "Next", "right"), "successrestart": ("replay", "Replay", "right"),
    "successhome": ("home", "Home", "right"), "failrestart": ("replay", "Try again", "right"),
    "failhome": ("home", "Home", "right"), "resume": ("next", "Resume", "right"),
    "pauserestart": ("replay", "Restart", "right"), "pausehome": ("home", "Home", "right"),
    "settingclose": ("back", "Close", "right"), "mchome": ("home", "Home", "right"),
    "finalhome": ("home", "Home", "right"), "tofamily": ("next", "Family mode", "right"),
    "double": ("coin", "Double coins", "right"), "later": ("next", "Continue", "right"),
    "ratesubmit": ("star", "Submit", "right"), "strikebtn": ("action", "Strike", "below"),
}

# The key or controller button that presses a button, shown under it for the device in use.
SKIN_BADGES = {"pausebtn": ("Esc", "Start"), "action": ("F", "Y"), "carin": ("F", "Y"), "carout": ("F", "Y"),
               "sprint": ("Shift", "L3"), "eat": ("E", "B"),
               "strikebtn": ("Ctrl", "X")}


def device_hint(name, touch, keyboard, controller, components, once=None, seconds=8):
    hint = {"type": "DeviceHint", "Touch": touch, "Keyboard": keyboard, "Controller": controller}
    if once:
        hint.update({"OnceKey": once, "Seconds": seconds})
    return {"name": name, "components": components + [hint]}


def _component(o, kind):
    for c in o.get("components", []):
        if c.get("type") == kind:
            return c
    return None


def _skin_object(o, look):
    colours, panels, icons, badges, keep = look
    if o.get("id") in keep:
        return
    img, rect_ = _component(o, "Image"), _component(o, "RectTransform")
    pressable = _component(o, "Button") or _component(o, "TouchControlsButton") or _component(o, "VehicleControlButton")
    if img and rect_ and isinstance(img.get("Colour"), str) and not img.get("Sprite"):
        colour = img["Colour"].lower()
        w, h = rect_["SizeDelta"]
        if pressable and colour in colours:
            shape = "round" if abs(w - h) < 1 else ("button_wide" if w / max(h, 1) > 3.4 else "button")
            img["Sprite"] = "sprite:ui/%s_%s" % (shape, colours[colour])
            img["Colour"] = "#ffffff"
            looks = _component(o, "TouchControlsButtonSprites")
            if looks is not None and not looks.get("NeutralSprite"):
                looks["NeutralSprite"] = img["Sprite"]
        elif not pressable and colour in panels:
            img["Sprite"] = "sprite:ui/" + panels[colour]
            img["Colour"] = "#ffffff"
    if o.get("id") in icons:
        icon, caption, where = icons[o["id"]]
        w, h = rect_["SizeDelta"]
        labels = [c for c in o.get("children", []) if c.get("name") == "Label"]
        if where is None:
            o["children"] = [c for c in o.get("children", []) if c.get("name") != "Label"]
            side = min(w, h) * 0.62
            o["children"].append({"name": "Icon", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (side, side)),
                                                                  image("#ffffff", Sprite="sprite:ui/icon_" + icon,
                                                                        PointerTarget=False)]})
        elif where == "below":
            side = min(w, h) * 0.5
            o["children"] = [c for c in o.get("children", []) if c.get("name") != "Label"]
            o["children"].append({"name": "Icon", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, h * 0.1), (side, side)),
                                                                  image("#ffffff", Sprite="sprite:ui/icon_" + icon,
                                                                        PointerTarget=False)]})
            o["children"].append({"id": o["id"] + "label", "name": "Label",
                                  "components": [rect((0, 0), (1, 0), (0, h * 0.19), (-16, h * 0.26)),
                                                 text(caption, int(h * 0.15))]})
        else:
            side = h * 0.6
            o["children"] = [c for c in o.get("children", []) if c.get("name") != "Label"]
            o["children"].append({"name": "Icon", "components": [rect((0, 0.5), (0, 0.5), (h * 0.5, 0), (side, side)),
                                                                  image("#ffffff", Sprite="sprite:ui/icon_" + icon,
                                                                        PointerTarget=False)]})
            size = labels[0]["components"][1].get("FontSize", 40) if labels else 40
            o["children"].append({"name": "Label",
                                  "components": [rect((0, 0), (1, 1), (h * 0.45, 0), (-h * 0.95, 0)),
                                                 text(caption, min(size, 40))]})
    if o.get("id") in badges:
        keyboard, controller = badges[o["id"]]
        o.setdefault("children", []).append(device_hint(
            "KeyHint", "", keyboard, controller,
            [rect((0.5, 0), (0.5, 0), (0, -22), (200, 40)), text("", 28, "#ffe9a8")]))
    for c in o.get("children", []):
        _skin_object(c, look)


def skin(objects, colours=None, panels=None, icons=None, badges=None, keep=()):
    """Dresses the plain layout in the interface's pictures: rounded buttons, panels, icons.
    The tables default to the gameplay scene's; the front-end scenes pass their own
    (tools/scenes/make_front_end.py). Objects whose id is in `keep` (and all below them) stay as laid out."""
    look = (SKIN_COLOURS if colours is None else colours, SKIN_PANELS if panels is None else panels,
            SKIN_ICONS if icons is None else icons, SKIN_BADGES if badges is None else badges, set(keep))
    for o in objects:
        _skin_object(o, look)
    return objects


def sprint_arrow():
    """The hint arrow above the run button: off until a level that teaches running switches it on (police
    level 1 does, and holds the stick back meanwhile); the player's first sprint takes it down."""
    return {"id": "sprintarrow", "name": "SprintArrow", "active": False, "transform": {"rotation": [0, 0, -90]},
            "components": [rect((1, 0), (1, 0), (-360, 500), (120, 120)),
                           image("#ffd23f", Sprite="sprite:ui/icon_next", PointerTarget=False)],
            "children": [{"name": "Label", "transform": {"rotation": [0, 0, 90]},
                          "components": [rect((0.5, 0.5), (0.5, 0.5), (-110, 0), (520, 70)),
                                         text("Tap RUN to sprint", 40, "#ffd23f")]}]}


def main_scene(level_roots):
    car_starts = [{"id": "cs%d" % i, "name": "Car start %d" % i,
                   "transform": {"position": [x, CAR_HEIGHT, z], "rotation": [0, 90, 0]}} for i, (x, z) in enumerate(CAR_STARTS)]
    # All four start hidden: the level controller shows the one the level uses. Two shown at
    # once stand in the same place and fight over every pixel.
    models = [player_model(i) for i in range(4)]
    gm = {"type": "GameManager",
          "police_toplights": "@toplights",
          # The bedroom wardrobe's door, which a dressing task swings open (by enabling its animator).
          "Almmari": "@town_wardrobe_door",
          "Levels_PoliceMode": ["@p%02d" % i for i in range(15)],
          "Levels_FamilyMode": ["@f%02d" % i for i in range(15)],
          "SpawnPosition_police": ["@sp%02d" % i for i in range(15)],
          "SpawnPosition_Family": ["@sf%02d" % i for i in range(15)],
          "policemode_Instruction": [p[1] for p in POLICE],
          "Familymode_Instruction": [f[1] for f in FAMILY],
          "ControlButtons": ["@controls"],
          "CarStartPosition": ["@cs%d" % i for i in range(6)],
          "Player": "@player", "PlayerVehicle": "@car", "Joystick": "@joystick", "TrackPad": "@trackpad",
          "MainCamera": "@maincam:Camera", "CarCamera": "@carcam", "CutSceneCam": "@cutcam:Camera",
          "SuccessBox": "@successbox:Image", "FailedBox": "@failedbox:Image", "PauseBox": "@pausebox:Image",
          "RateBox": "@ratebox", "InfoBox": "@infobox:Image", "SettingBox": "@settingbox:Image",
          "MiniMap": "@minimap:Image", "FadeImage": "@fadeimage:Image", "FadeCutSceneImage": "@fadecut:Image",
          "popupback": "@popupback:Image", "FinalPopup": "@finalpopup:Image", "ModecompletePopup": "@modecomplete:Image",
          "BannerPanel": "@bannerpanel:Image", "Tagbar": "@tagbar:Image", "FadeWalaText": "@fadetext:Text",
          "InfoText": "@infotext:Text", "DrivingCanvas": "@drivingcanvas:Canvas", "ButonsCanvas": "@buttoncanvas:Canvas",
          "CarIn": "@carin:Button", "CarOut": "@carout:Button", "SirenButton": "@sirenbtn:Button",
          "SkipButton": "@skipcut:Button", "TopButtons": ["@pausebtn:Button", "@settingbtn:Button"],
          "ButtonSound": "audio:ui/click", "FailSound": "audio:sfx/fail", "pick": "audio:sfx/pickup", "hit": "audio:sfx/hit",
          "sirenAudiosource": "@siren:AudioSource", "redlight": "@redlight", "bluelight": "@bluelight",
          "POlice_car_m": "material:cars/police_body", "POlice_T": "texture:cars/police_livery",
          "Offduty_T": "texture:cars/offduty_livery", "totalscoresuccess": "@totalscore:Text",
          "PauseInfo": "@pauseinfo:Text", "pu": "data:PrefsUtility", "SkipLevelBtn": "@skiplevel",
          "FootPrints_prefab": "template:player/footprints",
          # The kitchen oven's door (the town's), opened by a task marker that puts something in the oven.
          "Oven": "@town_oven_door"}
    objects = [
        {"id": "sun", "name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "Light", "Intensity": 1.0}]},
        # The town's sound: traffic and birds by day, crickets at night (a night level swaps them).
        {"id": "ambienceday", "name": "AmbienceDay",
         "components": [{"type": "AudioSource", "Clip": "audio:sfx/ambient_town", "Loop": True, "Volume": 0.35}]},
        {"id": "ambiencenight", "name": "AmbienceNight", "active": False,
         "components": [{"type": "AudioSource", "Clip": "audio:sfx/ambient_night", "Loop": True, "Volume": 0.35}]},
        {"id": "level", "name": "GameManager", "tag": "GameController",
         "components": [{"type": "AudioSource", "PlayOnEnable": False}, gm,
                        {"type": "PlayerActive", "Player": ["@player"], "PlayerModels": ["@model%d" % i for i in range(4)]},
                        {"type": "CLProgress", "PU": "data:PrefsUtility"},
                        {"type": "TriggerScript"},
                        # Police level 4's nest: the third scorpion comes out when one is left, the last ends the level.
                        {"type": "QuestGame", "QID": [{"Enemies": ["@p04_s1", "@p04_s2", "@p04_s3"] if i == 4 else []}
                                                      for i in range(15)]},
                        {"type": "CarInteraction", "GM": "@level:GameManager", "StationDoor": "@stationdoor",
                         "PlayerDropPosition": ["@cardrop"]},
                        # The get-in button stands beside the driver's door on screen, off her and the other buttons.
                        {"type": "CarDoorButtons", "GM": "@level:GameManager", "Door": "@cardoor",
                         "KeepClearOf": ["@%s:RectTransform" % k for k in
                                         ("action", "sprint", "eat", "strikebtn", "joystick", "minimap", "coins",
                                          "pausebtn", "settingbtn", "skiplevel")]}]},
        {"id": "player", "name": "Player", "tag": "Player",
         "components": [{"type": "CharacterMover", "Radius": 0.4, "Height": 1.8, "Centre": [0, 0.9, 0]},
                        {"type": "PlayerMove", "Walkspeed": 4, "RunSpeed": 8, "CFSprint": "@sprint", "gravity": 20,
                         # The hint at the run button (a level switches it on); the first sprint takes it down.
                         "Arrow": "@sprintarrow:Image",
                         # The sprint button's look: orange while she walks, red while she runs.
                         "walksprite": "sprite:ui/round_orange", "runsprite": "sprite:ui/round_red"},
                        {"type": "PlayerAnimationC", "b_Animator": True, "mainModel": "@model0"},
                        {"type": "PlayerController", "GameManage": "@level"},
                        # Her strike (Fire1, the STRIKE button) and her health: only police level 4's scorpions
                        # are struck by it or sting back.
                        {"type": "AttackBehaviour", "hitRange": 3, "attackwait": 0.3, "attackDamage": 35,
                         "Attacksound": "audio:sfx/hit"},
                        {"type": "PlayerHealthBehaviour", "health": 100, "MaxHealth": 100, "HealthBar": "@hpbar:Image",
                         "PlayerHealthBack": "@hpback:Image", "DeathBody": "template:characters/player_down",
                         "GM": "@level:GameManager", "HurtSound": "audio:sfx/hit"},
                        {"type": "PlayerSounds", "HurtSound": "audio:sfx/hit", "AttackSound": "audio:sfx/hit"},
                        {"type": "AudioSource", "PlayOnEnable": False},
                        {"type": "FootstepSounds", "SoftClips": ["audio:sfx/step_grass_1", "audio:sfx/step_grass_2"],
                         "HardClips": ["audio:sfx/step_hard_1", "audio:sfx/step_hard_2"], "HardSurfaces": ["road"]}],
         "children": [success_camera()] + models},
        {"id": "maincam", "name": "MainCamera", "tag": "MainCamera",
         "components": [{"type": "Camera", "Depth": 1}, {"type": "FollowCamera", "Target": "@player", "AvoidWalls": True}]},
        {"id": "cutcam", "name": "CutSceneCamera", "active": False, "components": [{"type": "Camera", "Depth": 2}]},
        {"id": "carcam", "name": "CarCamera", "active": False,
         "components": [{"type": "Camera", "Depth": 2}, {"type": "CarCamera", "Target": "@car"}]},
        {"id": "car", "name": "PoliceCar", "tag": "PlayerCar", "active": False,
         # Frozen until she first gets in; the visual is the child "Body", so a model can replace it.
         "components": [{"type": "Rigidbody", "Mass": 1200, "Constraints": ["FreezeAll"]},
                        {"type": "BoxCollider", "Size": [2, 1.4, 4.4], "Centre": [0, 0.7, 0]},
                        {"type": "VehicleBody"},
                        {"type": "PlayerCarController"},
                        {"type": "Carrigger", "GM": "@level:GameManager"}],
         "children": [dict(car_model("carbody", "Body", "police"),
                           components=car_model("carbody", "Body", "police")["components"] +
                           # Her door swings open as she gets in and out.
                           [{"type": "CarDoorSwing", "Interaction": "@level:CarInteraction"}]),
                      {"id": "toplights", "name": "TopLights", "transform": {"position": [0, 1.2, -0.22], "scale": [1.4, 0.2, 0.4]},
                       "children": [{"id": "redlight", "name": "RedLight", "active": False, "transform": {"position": [-0.3, 0.6, 0]},
                                     "components": [{"type": "MeshRenderer", "Mesh": "Sphere", "Material": "material:town/siren_red"}]},
                                    {"id": "bluelight", "name": "BlueLight", "active": False, "transform": {"position": [0.3, 0.6, 0]},
                                     "components": [{"type": "MeshRenderer", "Mesh": "Sphere", "Material": "material:town/siren_blue"}]}]},
                      {"id": "siren", "name": "Siren",
                       "components": [{"type": "AudioSource", "enabled": False, "Clip": "audio:sfx/siren_loop", "Loop": True,
                                       "PlayOnEnable": True, "Volume": 0.6}]},
                      headlights(),
                      # Beside the driver's door, on the road: where she gets out.
                      {"id": "cardrop", "name": "DropPoint", "transform": {"position": [-2.2, -CAR_HEIGHT + 0.05, 0]}},
                      # The driver's door at its window's foot, where the get-in button shows beside.
                      {"id": "cardoor", "name": "DoorPoint", "transform": {"position": [-1.05, 1.0, 0.2]}}]},
        # The roller door of the station garage, behind the car's start there: in the doorway of
        # the east wall, its front to the street; "Open" rolls it up into its housing.
        {"id": "stationdoor", "name": "StationDoor", "transform": {"position": [46, 0, -39.5], "rotation": [0, 90, 0]},
         "components": [{"type": "ModelRenderer", "Model": "model:town/roller_door"},
                        {"type": "Animator", "Controller": "animator:roller_door"}]},
        street_lamps(),
        {"id": "carstarts", "name": "CarStarts", "children": car_starts},
        dict(town(), components=navigation_surfaces()),
        population(),
        {"id": "levels", "name": "Levels", "children": [{"include": "levels/" + r} for r in level_roots]},
        {"id": "gamecanvas", "name": "GameCanvas", "components": [{"type": "Canvas", "SortOrder": 0}],
         "children": canvas_children() + [sprint_arrow()]},
        # In play the back key (and losing the window's focus) pauses; the other keys steer the player.
        {"id": "buttoncanvas", "name": "ButtonsCanvas",
         "components": [{"type": "Canvas", "SortOrder": 1},
                        focus(None, "pausebtn", navigation=False, pause_on_focus_loss=True)],
         "children": button_canvas_children()},
        {"id": "drivingcanvas", "name": "DrivingCanvas", "components": [{"type": "Canvas", "enabled": False, "SortOrder": 1}],
         "children": driving_canvas_children()},
        {"id": "popupcanvas", "name": "PopupCanvas",
         "components": [{"type": "Canvas", "SortOrder": 2},
                        {"type": "SaveProblemNotice", "Panel": "@savenotice", "Label": "@savenoticetext:Text"}],
         "children": popup_children()},
        video_canvas(),
    ] + video_offers() + [ad_loading_panel()]
    skin(objects)
    return {"kind": "scene",
            "comment": "The gameplay scene: every level of both modes as inactive trees; the level controller turns it into the stored level.",
            "objects": objects}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if isinstance(data, str):
            f.write(data)
        else:
            json.dump(data, f, indent=1)
            f.write("\n")


def main():
    roots = ["%s_%02d" % (("police", "family")[mode], i) for mode in (0, 1) for i in range(15)]
    missing = [r for r in roots if not os.path.exists(os.path.join(LEVELS, r + ".json"))]
    if missing:
        raise SystemExit("make_main_scene: level trees missing: " + ", ".join(missing))
    write(os.path.join(SCENES, "MainScene.json"), main_scene(roots))
    bake_town_navmesh()
    write(os.path.join(SCENES, "Loading.json"), loading_scene())


def loading_scene():
    """The loading scene, dressed like the splash screen the player saw first: the title, the line under
    it, a caption that breathes (so the screen is plainly alive in the half second before the bar moves)
    and the bar of the load's progress."""
    ink, accent = "#14202e", "#f2b134"
    caption = label("Caption", "Loading...", (0, -150), (900, 80), 44)
    caption["components"][1]["Colour"] = "#aab4c2"
    caption["components"].append({"type": "ScaleTween", "Time": 0.6, "Sscale": [1, 1, 1], "FScale": [1.08, 1.08, 1],
                                  "Loop": True, "start": True, "EaseType": "easeInOutSine"})
    title = label("Title", "Velmorra", (0, 200), (1400, 200), 150)
    title["components"][1]["Colour"] = accent
    return {
        "kind": "scene",
        "comment": "The loading scene: the title, a caption and the bar while the gameplay scene loads. "
                   "Written by tools/scenes/make_main_scene.py.",
        "objects": [{"name": "Camera", "components": [{"type": "Camera", "Background": ink}]},
                    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                        {"id": "loadingscreen", "name": "LoadingScreen", "components": [full(), image(ink)],
                         "children": [title,
                                      label("Subtitle", "A day on duty. A day at home.", (0, 40), (1400, 100), 56),
                                      caption,
                                      {"name": "BarBack", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -230), (1000, 48)),
                                                                         image("#2a3442", PointerTarget=False)]},
                                      {"id": "filler", "name": "Bar",
                                       "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -230), (1000, 48)),
                                                      image(accent, FillMethod="Horizontal", FillAmount=0,
                                                            PointerTarget=False)]}]}]},
                    {"name": "Loader", "components": [{"type": "LoadingScript", "loadingObj": "@loadingscreen",
                                                       "loadingFiller": "@filler", "sceneToLoad": "MainScene"}]},
                    ad_loading_panel()]}


def bake_town_navmesh():
    """The town's navigation mesh is baked from the scene just written
    (assets/navmesh/town.navmesh); velmorra check warns about a stale bake."""
    velmorra = os.path.join(ROOT, "build", "app", "velmorra")
    if os.access(velmorra, os.X_OK):
        subprocess.run([velmorra, "bake-navmesh", "MainScene"], check=False)
    else:
        print("make_main_scene: build the game, then run scripts/bake-navmesh (the town's navigation mesh)")


if __name__ == "__main__":
    main()
