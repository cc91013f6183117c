"""The town's buildings, rooms and fixtures: one table that the Blender script
(tools/models/town.py) builds the models from, the scene generator
(make_main_scene.py) places the models and their wall colliders from, and
docs/town.md lists for the levels (python3 tools/scenes/town_layout.py prints
its tables).

World coordinates in metres: x east, z north, y up; every floor is the ground
(y 0) unless a fixture says otherwise. Walls are axis-aligned segments with
their doorways cut out; every wall is solid, every doorway at least 2 m wide.
"""
import math

WALL_HEIGHT = 2.6
WALL_THICKNESS = 0.2
FENCE_HEIGHT = 1.2


LINTEL = 2.25  # the underside of the wall over a doorway


def wall(axis, at, lo, hi, gaps=(), height=WALL_HEIGHT, thickness=WALL_THICKNESS, kind="wall", lintels=True):
    """A wall along x (axis "x", at z = `at`, from x = lo to hi) or along z (axis "z", at x = `at`).
    Over its doorways the wall goes on from LINTEL up (solid too: the camera stops at it)."""
    return {"axis": axis, "at": at, "lo": lo, "hi": hi, "gaps": list(gaps), "height": height,
            "thickness": thickness, "kind": kind, "lintels": lintels and kind == "wall" and height > LINTEL + 0.1}


def room(name, x0, z0, x1, z1, floor="wood"):
    return {"name": name, "rect": (x0, z0, x1, z1), "floor": floor}


def fixture(name, kind, at, yaw=0, size=(1, 1, 1), solid=True, fid=None, y=0.0, note=""):
    """A fixture standing at `at` (x, z) on floor height `y`, facing `yaw` degrees (0: its front looks
    north, +z; 90: east, +x). `size` (x, y, z) before turning; `solid` fixtures have a box collider."""
    return {"name": name, "kind": kind, "at": at, "yaw": yaw, "size": size, "solid": solid, "id": fid, "y": y,
            "note": note}


# --- The buildings ---------------------------------------------------------------

HOME = {
    "name": "home", "place": "home", "title": "Home", "rect": (-90, -78, -70, -62), "enter": True,
    "rooms": [room("living room", -84, -70, -70, -62),
              room("bathroom", -90, -70, -84, -62, "tile"),
              room("bedroom", -90, -78, -78, -70),
              room("kitchen", -78, -78, -70, -70, "tile")],
    "walls": [wall("z", -70, -78, -62, [(-76, -73.5), (-67.5, -63.5)]),  # east: the kitchen's garden door, the front door
              wall("x", -78, -90, -70),
              wall("x", -62, -90, -70),
              wall("z", -90, -78, -62),
              wall("z", -84, -70, -62, [(-66.5, -64)]),                  # living room | bathroom
              wall("x", -70, -90, -70, [(-83, -80.5), (-75.5, -73)]),    # the bedroom's and the kitchen's doors
              wall("z", -78, -78, -70)],                                 # bedroom | kitchen
    "doorways": [("front door", (-70, -65.5), "4 m, east wall, from the garden"),
                 ("kitchen garden door", (-70, -74.75), "2.5 m, east wall of the kitchen"),
                 ("bathroom door", (-84, -65.25), "2.5 m, from the living room"),
                 ("bedroom door", (-81.75, -70), "2.5 m, from the living room"),
                 ("kitchen door", (-74.25, -70), "2.5 m, from the living room")],
}

GARDEN = {
    "name": "garden", "place": "home", "title": "Home garden", "rect": (-70, -78, -54, -54), "enter": False,
    "rooms": [room("garden", -70, -78, -54, -54, "lawn")], "walls": [],
    "doorways": [], "access": "open to the streets on its north and east sides",
}

STATION = {
    "name": "station", "place": "station", "title": "Police station", "rect": (22, -43.5, 46, -21.5), "enter": True,
    "rooms": [room("lobby", 22, -43.5, 34, -35.5, "tile"),
              room("garage", 34, -43.5, 46, -35.5, "concrete"),
              room("briefing room", 22, -35.5, 34, -27.5),
              room("locker room", 34, -35.5, 40, -21.5, "tile"),
              room("chief's office", 40, -35.5, 46, -21.5),
              room("cell 1", 22, -27.5, 28, -21.5, "concrete"),
              room("cell 2", 28, -27.5, 34, -21.5, "concrete")],
    "walls": [wall("x", -43.5, 22, 46, [(27, 30)], height=3.2),                # front, the public door
              wall("x", -21.5, 22, 46, height=3.2),
              wall("z", 22, -43.5, -21.5, height=3.2),
              wall("z", 46, -43.5, -21.5, [(-42.5, -36.5)], height=3.2, lintels=False),  # the roller door (StationDoor)
              wall("x", -35.5, 22, 46, [(27, 30), (36, 38.5), (42, 44.5)], height=3.2),
              wall("z", 34, -43.5, -21.5, [(-41.5, -39), (-32.5, -30)], height=3.2),
              wall("z", 40, -35.5, -21.5, height=3.2),
              wall("x", -27.5, 22, 34, [(23.9, 26.1), (29.9, 32.1)], height=3.2),  # the cells' barred doors
              wall("z", 28, -27.5, -21.5, height=3.2)],
    "doorways": [("public door", (28.5, -43.5), "3 m, south wall, from the street"),
                 ("roller door", (46, -39.5), "6 m, east wall: StationDoor, not solid"),
                 ("lobby to garage", (34, -40.25), "2.5 m"),
                 ("lobby to briefing room", (28.5, -35.5), "3 m"),
                 ("garage to locker room", (37.25, -35.5), "2.5 m"),
                 ("garage to chief's office", (43.25, -35.5), "2.5 m"),
                 ("briefing room to locker room", (34, -31.25), "2.5 m"),
                 ("cell 1 door", (25, -27.5), "2.2 m, town_jail_door"),
                 ("cell 2 door", (31, -27.5), "2.2 m, town_jail_door_2")],
}

FUEL_SHOP = {
    "name": "fuel", "place": "fuel", "title": "Fuel station shop", "rect": (6.5, 39.5, 16.5, 45.5), "enter": True,
    "rooms": [room("shop", 6.5, 39.5, 16.5, 45.5, "tile")],
    "walls": [wall("x", 39.5, 6.5, 16.5, [(8.5, 11.5)]), wall("x", 45.5, 6.5, 16.5), wall("z", 6.5, 39.5, 45.5),
              wall("z", 16.5, 39.5, 45.5)],
    "doorways": [("shop door", (10, 39.5), "3 m, south wall, beside the cash machine")],
}

CAFE = {
    "name": "cafe", "place": "main_street", "title": "Internet cafe", "rect": (-23, 16, -6, 26), "enter": True,
    "rooms": [room("internet cafe", -23, 16, -6, 26)],
    "walls": [wall("x", 16, -23, -6, [(-16, -9.5)]), wall("x", 26, -23, -6, [(-23, -20.5)]),
              wall("z", -23, 16, 26, [(23.5, 26)]), wall("z", -6, 16, 26)],
    "doorways": [("cafe door", (-12.75, 16), "6.5 m, south wall"),
                 ("cafe back way", (-22, 26), "the north-west corner stands open: 2.5 m each way")],
}

BANK = {
    "name": "bank", "place": "main_street", "title": "Bank", "rect": (-20, 30, -6, 44), "enter": True,
    "rooms": [room("bank hall", -20, 30, -6, 44, "tile")],
    "walls": [wall("x", 30, -20, -6), wall("x", 44, -20, -6), wall("z", -20, 30, 44), wall("z", -6, 30, 44, [(35.5, 38.5)])],
    "doorways": [("bank door", (-6, 37), "3 m, east wall, facing the main street")],
}

SHOPS = {
    "name": "shops", "place": "main_street", "title": "Main street shops", "rect": (5, -16, 19, -6), "enter": False,
    "rooms": [], "walls": [], "doorways": [], "access": "closed shop fronts facing the crossing (north side)",
    "solid": [((5, -16, 19, -6), 4.2)],
}

COURTHOUSE = {
    "name": "courthouse", "place": "main_street", "title": "Courthouse", "rect": (-18.5, -18.5, -5.5, -8.5), "enter": False,
    "rooms": [], "walls": [], "doorways": [],
    "access": "its steps and columns face the street z 0, west of the crossing; a car stops at its steps at (-12, -1)",
    "solid": [((-18.5, -18.5, -5.5, -8.5), 7.0)], "style": "courthouse",
}

MALL = {
    "name": "mall", "place": "mall", "title": "Mall", "rect": (-42, 27.5, -24, 46), "enter": True,
    "rooms": [room("atrium", -42, 31, -28, 42.5, "tile"),
              room("shop south west", -42, 27.5, -35, 31, "tile"), room("shop south east", -35, 27.5, -28, 31, "tile"),
              room("shop north west", -42, 42.5, -35, 46, "tile"), room("shop north east", -35, 42.5, -28, 46, "tile"),
              room("service corridor", -28, 27.5, -24, 46, "concrete")],
    "walls": [wall("z", -42, 27.5, 46, [(33, 39)]),           # the main entrance, facing the street
              wall("z", -24, 27.5, 46, [(43, 45.5)]),          # the service corridor's back door
              wall("x", 27.5, -42, -24), wall("x", 46, -42, -24),
              wall("x", 31, -42, -28, [(-40.5, -36.5), (-33.5, -29.5)]),  # shop fronts
              wall("x", 42.5, -42, -28, [(-40.5, -36.5), (-33.5, -29.5)]),
              wall("z", -35, 27.5, 31), wall("z", -35, 42.5, 46),
              wall("z", -28, 27.5, 46, [(35.5, 38)])],          # atrium | service corridor
    "doorways": [("main entrance", (-42, 36), "6 m, west wall, facing the street x -50"),
                 ("shop fronts", (-38.5, 31), "4 m each: (-38.5, 31), (-31.5, 31), (-38.5, 42.5), (-31.5, 42.5)"),
                 ("service door", (-28, 36.75), "2.5 m, atrium to the service corridor"),
                 ("back door", (-24, 44.25), "2.5 m, service corridor to outside")],
}

SCHOOL = {
    "name": "school", "place": "school", "title": "School", "rect": (-44, 80, -8, 94), "enter": True,
    "rooms": [room("entrance hall", -30, 80, -20, 94, "tile"),
              room("classroom", -44, 80, -30, 94),
              room("school hall", -20, 80, -8, 94)],
    "walls": [wall("x", 80, -44, -8, [(-36, -32), (-28, -23)]),  # the classroom's playground door, the main entrance
              wall("x", 94, -44, -8), wall("z", -44, 80, 94), wall("z", -8, 80, 94),
              wall("z", -30, 80, 94, [(85, 87.5)]),
              wall("z", -20, 80, 94, [(85, 87.5)])],
    "doorways": [("main entrance", (-25.5, 80), "5 m, south wall, from the playground"),
                 ("classroom playground door", (-34, 80), "4 m, south wall of the classroom"),
                 ("classroom door", (-30, 86.25), "2.5 m, from the entrance hall"),
                 ("hall door", (-20, 86.25), "2.5 m, from the entrance hall")],
}

SCHOOL_GROUNDS = {
    "name": "school_grounds", "place": "school", "title": "School grounds", "rect": (-46, 63, -4, 80), "enter": False,
    "rooms": [room("drop-off lane", -46, 63, -4, 69, "asphalt"), room("playground", -46, 71.5, -10, 80, "concrete")],
    "walls": [wall("x", 71.5, -46, -10, [(-37.5, -31.5)], height=FENCE_HEIGHT, thickness=0.12, kind="fence")],
    "doorways": [("school gate", (-34.5, 71.5), "6 m, in the fence between the lane and the playground"),
                 ("fence end", (-8.5, 71.5), "the fence stops at x -10: open from there to the street x 0")],
}

WAREHOUSE = {
    "name": "warehouse", "place": "warehouse", "title": "Old warehouse", "rect": (62, 22, 94, 44), "enter": True,
    "rooms": [room("dark hall", 62, 22, 94, 44, "dark")],
    "walls": [wall("x", 22, 62, 94, [(75, 81)], height=5.0), wall("x", 44, 62, 94, height=5.0),
              wall("z", 62, 22, 44, height=5.0), wall("z", 94, 22, 44, height=5.0)],
    "doorways": [("hall doors", (78, 22), "6 m, south wall, from the yard")],
}

WAREHOUSE_YARD = {
    "name": "warehouse_yard", "place": "warehouse", "title": "Warehouse yard", "rect": (56, 5, 96, 22), "enter": False,
    "rooms": [room("yard", 56, 5, 96, 22, "concrete")],
    "walls": [wall("x", 5, 56, 96, [(70, 82)], height=FENCE_HEIGHT * 1.5, thickness=0.12, kind="fence"),
              wall("z", 56, 5, 22, height=FENCE_HEIGHT * 1.5, thickness=0.12, kind="fence"),
              wall("z", 96, 5, 22, height=FENCE_HEIGHT * 1.5, thickness=0.12, kind="fence")],
    "doorways": [("yard gate", (76, 5), "12 m, in the south fence, from the street z 0")],
}

HOSPITAL = {
    "name": "hospital", "place": "hospital", "title": "Hospital", "rect": (-94, 22, -70, 40), "enter": True,
    "rooms": [room("reception", -94, 22, -70, 32, "tile"), room("ward", -94, 32, -70, 40, "tile")],
    "walls": [wall("x", 22, -94, -70, [(-85, -81)]), wall("x", 40, -94, -70),
              wall("z", -94, 22, 40), wall("z", -70, 22, 40),
              wall("x", 32, -94, -70, [(-83.5, -80.5)])],
    "doorways": [("entrance", (-83, 22), "4 m, south wall, from the ambulance bay"),
                 ("ward door", (-82, 32), "3 m, from the reception")],
}

PARK = {
    "name": "park", "place": "park", "title": "Park", "rect": (54, 54, 96, 96), "enter": False,
    "rooms": [room("park", 54, 54, 96, 96, "lawn")], "walls": [],
    "doorways": [], "access": "open on every side",
}

RING_ROAD = {
    "name": "ring_road", "place": "ring_road", "title": "Ring road", "rect": (-120, -121, 120, -111), "enter": False,
    "rooms": [room("ring road", -120, -121, 120, -111, "asphalt")],
    "walls": [wall("x", -122.5, -120, 120, height=0.8, thickness=0.3, kind="barrier")],
    "doorways": [], "access": "joins the street x 0 at (0, -111)",
}

BUILDINGS = [HOME, GARDEN, STATION, FUEL_SHOP, CAFE, BANK, SHOPS, COURTHOUSE, MALL, SCHOOL, SCHOOL_GROUNDS, WAREHOUSE,
             WAREHOUSE_YARD, HOSPITAL, PARK, RING_ROAD]

# --- The fixtures: what the levels' tasks stage at --------------------------------
# Animated ones are objects of their own with the stable id `fid` (the door animator,
# flag "Open"); the rest are part of their building's model.

SWING_PIVOT = 2.34  # the swings' seats hang from the underside of the bar

FIXTURES = {
    "home": [
        fixture("oven", "oven", (-72.6, -77.45), 0, (0.8, 0.9, 0.7)),
        fixture("oven door", "oven_door", (-72.95, -77.08), 0, (0.7, 0.55, 0.05), False, "town_oven_door", 0.15,
                "hinged at its west edge"),
        fixture("counter", "counter", (-75.0, -77.45), 0, (3.8, 0.9, 0.7), note="with the sink and the hob"),
        fixture("fridge", "fridge", (-77.4, -77.4), 0, (0.8, 1.9, 0.75)),
        fixture("fridge door", "fridge_door", (-77.8, -77.0), 0, (0.8, 1.8, 0.06), False, "town_fridge_door", 0.05,
                "hinged at its west edge"),
        fixture("washing machine", "washer", (-70.45, -71.2), -90, (0.6, 0.85, 0.6)),
        fixture("kitchen table", "table", (-74.0, -73.5), 0, (1.6, 0.75, 1.0), note="four chairs round it, not solid"),
        fixture("basin", "basin", (-89.6, -64.0), 90, (0.6, 0.9, 0.45)),
        fixture("toilet", "toilet", (-89.55, -66.8), 90, (0.7, 0.8, 0.45)),
        fixture("shower", "shower", (-89.3, -69.3), 90, (1.2, 2.2, 1.2), note="walk-in: only its glass side is solid"),
        fixture("bed", "bed", (-85.0, -76.9), 0, (1.6, 0.5, 2.1)),
        fixture("wardrobe", "wardrobe", (-89.6, -72.5), 90, (1.6, 2.0, 0.6)),
        fixture("wardrobe door", "wardrobe_door", (-89.28, -71.7), 90, (1.6, 1.9, 0.05), False, "town_wardrobe_door",
                0.05, "hinged at its north edge"),
        fixture("study desk", "office_desk", (-79.4, -77.3), 0, (1.2, 0.75, 0.6), note="the son's books and bag"),
        fixture("sofa", "sofa", (-77.0, -65.6), 0, (2.4, 0.8, 0.9)),
        fixture("television", "tv", (-77.0, -62.4), 180, (1.6, 1.2, 0.4)),
        fixture("hall table", "side_table", (-71.5, -62.45), 180, (1.0, 0.8, 0.4), note="the keys"),
        fixture("exercise mat", "mat", (-75.0, -68.6), 90, (1.0, 0.02, 2.0), False),
        fixture("family car spot", "car_spot", (-55.5, -60.0), 0, (3.0, 0.02, 6.0), False,
                note="paving at the garden's east edge; car start 2 is beside it on the street at (-52, -60)"),
    ],
    "station": [
        fixture("front desk", "desk_counter", (32.0, -39), 0, (3.0, 1.1, 0.8)),
        fixture("lockers", "lockers", (34.45, -25.5), 90, (6.0, 2.0, 0.5)),
        fixture("locker bench", "bench", (37.0, -26.5), 90, (3.0, 0.45, 0.5)),
        fixture("briefing lectern", "lectern", (28.0, -28.7), 180, (0.7, 1.2, 0.5)),
        fixture("briefing board", "board", (22.15, -31.5), 90, (3.0, 1.4, 0.1)),
        fixture("briefing chairs", "chair_rows", (28.0, -32.5), 180, (7.0, 0.9, 2.6)),
        fixture("chief's desk", "office_desk", (43.0, -25), 180, (2.0, 0.8, 1.0)),
        fixture("chief's cabinet", "cabinet", (45.6, -28.5), -90, (1.2, 1.6, 0.5)),
        fixture("cell 1 bunk", "bunk", (23.0, -23.1), 0, (1.0, 0.5, 2.0)),
        fixture("cell 2 bunk", "bunk", (33.0, -23.1), 0, (1.0, 0.5, 2.0)),
        fixture("jail door (cell 1)", "jail_door", (23.9, -27.5), 0, (2.2, 2.4, 0.08), False, "town_jail_door", 0.0,
                "bars hinged at its west edge; not solid (a level that locks the cell keeps its own volume there)"),
        fixture("jail door (cell 2)", "jail_door", (29.9, -27.5), 0, (2.2, 2.4, 0.08), False, "town_jail_door_2", 0.0,
                "as cell 1"),
        fixture("workbench", "workbench", (40.0, -42.9), 0, (3.0, 0.9, 0.7)),
        fixture("officer's desk", "office_desk", (24.2, -42.1), 0, (1.6, 0.76, 0.8), note="her desk (police level 12), its chair on the north side"),
    ],
    "fuel": [
        fixture("fuel pump", "pump", (22.0, 38.0), 0, (0.6, 1.7, 0.5), note="screens face north and south; a car stops at (22, 31)"),
        fixture("pump island", "island", (22.0, 38.0), 0, (3.2, 0.15, 1.2), False),
        fixture("canopy", "canopy", (22.0, 37.5), 0, (8.0, 4.2, 6.0), False, note="four pillars (solid) at its corners"),
        fixture("cash machine", "atm", (14.0, 39.05), 180, (0.8, 1.7, 0.6), note="screen faces south, to (14, 37)"),
        fixture("shop counter", "desk_counter", (13.5, 44.6), 180, (3.0, 1.1, 0.8)),
        fixture("shop shelves", "shelves", (7.1, 42.5), 0, (0.6, 1.6, 4.0)),
    ],
    "main_street": [
        fixture("cafe desks", "cafe_desks", (-13.0, 21.0), 0, (8.4, 0.75, 0.6), False,
                note="seats behind them at z 22 (x -16, -14, -12, -10), facing south; not solid, so customers walk straight to their seats"),
        fixture("cafe counter", "desk_counter", (-6.9, 23.0), -90, (3.0, 1.1, 0.8)),
        fixture("bank counter", "bank_counter", (-13.0, 40.5), 180, (10.0, 1.3, 0.8)),
        fixture("bank vault door", "vault", (-13.0, 43.85), 180, (2.2, 2.2, 0.2), False),
        fixture("bus shelter", "bus_shelter", (15.0, 6.6), 180, (5.0, 2.5, 1.4), False,
                note="passengers wait in front of it at (14-16.4, 2); not solid, so they walk through"),
    ],
    "mall": [
        fixture("fountain", "fountain", (-35.0, 36.75), 0, (3.2, 0.6, 3.2), note="a basin 0.6 m high with a jet"),
        fixture("atrium benches", "bench", (-39.5, 33.0), 0, (2.4, 0.45, 0.6)),
        fixture("shop counters", "shop_units", (-35.0, 36.75), 0, (14.0, 1.0, 15.5), False,
                note="a till in each of the four shops, against its back wall"),
        fixture("service bins", "bins", (-25.0, 29.5), 0, (1.4, 1.2, 2.6)),
    ],
    "park": [
        fixture("swings", "swings", (58.0, 64.0), 90, (4.2, 2.4, 1.8),
                note="the bar runs north-south over two seats, `town_swing_seat` (58, 63) and `town_swing_seat_2` (58, 65); the frame's legs are solid"),
        fixture("swing seat", "swing_seat", (58.0, 63.0), 0, (0.3, 1.9, 0.5), False, "town_swing_seat", SWING_PIVOT,
                "hangs from the bar (its origin) and swings east-west once its animator is enabled"),
        fixture("swing seat 2", "swing_seat", (58.0, 65.0), 0, (0.3, 1.9, 0.5), False, "town_swing_seat_2", SWING_PIVOT,
                "as the first seat"),
        fixture("football pitch", "pitch", (70.0, 68.0), 0, (12.0, 0.02, 20.0), False, note="lengthways north-south"),
        fixture("goal south", "goal", (70.0, 57.5), 0, (3.0, 1.8, 1.0), note="its two posts are solid, the net is not"),
        fixture("goal north", "goal", (70.0, 78.5), 180, (3.0, 1.8, 1.0), note="as the south goal"),
        fixture("running track", "track", (70.0, 68.0), 0, (18.0, 0.02, 26.0), False,
                note="a 2 m lane round the pitch: outer edge x 61-79, z 55-81"),
        fixture("race line", "race_line", (78.0, 68.0), 0, (2.0, 0.02, 0.3), False,
                note="start and finish, across the east lane"),
        fixture("bench 1", "bench", (92.0, 66.0), -90, (2.0, 0.45, 0.6)),
        fixture("bench 2", "bench", (92.0, 72.0), -90, (2.0, 0.45, 0.6)),
        fixture("pond", "pond", (85.0, 93.2), 0, (10.0, 0.02, 4.6), False, note="water you can walk through"),
    ],
    "school": [
        fixture("school gate", "gate", (-37.5, 71.5), 0, (6.0, 1.5, 0.1), False, "town_school_gate", 0.0,
                "stands open, hinged at the west post"),
        fixture("attendance scanner", "scanner", (-21.5, 81.3), 180, (0.4, 1.3, 0.3),
                note="its reader faces the entrance"),
        fixture("classroom desks", "desk_grid", (-37.0, 86.5), -90, (6.0, 0.75, 7.0), False,
                note="three rows of three desks facing the board on the west wall; not solid"),
        fixture("teacher's desk", "office_desk", (-42.0, 87.0), 90, (1.6, 0.8, 0.8)),
        fixture("blackboard", "board", (-43.85, 87.0), 90, (4.0, 1.4, 0.1)),
        fixture("stage", "stage", (-10.5, 87.0), -90, (10.0, 0.28, 5.0), y=0.0,
                note="top at y 0.28, a step (0.14) along its west side; walkable"),
        fixture("hall chairs", "chair_rows", (-16.0, 87.0), -90, (7.0, 0.9, 3.0), False),
    ],
    "warehouse": [
        fixture("yard crates", "crates", (62.0, 12.0), 0, (3.0, 2.2, 3.0)),
        fixture("yard crates 2", "crates", (91.0, 10.0), 0, (3.0, 2.2, 3.0)),
        fixture("yard crates 3", "crates", (64.0, 18.5), 0, (3.0, 2.2, 3.0)),
        fixture("hall racks west", "racks", (67.0, 36.0), 0, (2.0, 3.0, 10.0)),
        fixture("hall racks east", "racks", (88.0, 36.0), 0, (2.0, 3.0, 10.0)),
        fixture("hall crates", "crates", (78.0, 40.0), 0, (3.0, 2.2, 3.0)),
    ],
    "hospital": [
        fixture("ambulance bay canopy", "canopy", (-83.0, 16.0), 0, (12.0, 4.2, 8.0), False,
                note="four pillars (solid) at its corners"),
        fixture("parked ambulance", "ambulance", (-78.5, 15.0), 0, (2.2, 2.6, 5.6), False,
                note="the ambulance model, with its own box collider"),
        fixture("reception desk", "desk_counter", (-88.0, 28.0), 90, (3.0, 1.1, 0.8)),
        fixture("waiting chairs", "chair_rows", (-76.0, 27.0), 180, (4.0, 0.9, 1.0), False),
        fixture("ward beds", "hospital_beds", (-82.0, 38.6), 0, (18.0, 0.7, 2.0), note="four beds along the north wall"),
    ],
    "ring_road": [
        fixture("crash barrier", "barrier_line", (0.0, -122.5), 0, (240.0, 0.8, 0.3), False,
                note="solid (the ring road's wall); the traffic returns along z -115"),
    ],
}

# Pillars of canopies: solid posts at the corners of each canopy fixture.
PILLAR = 0.35


def building(name):
    return next(b for b in BUILDINGS if b["name"] == name)


def lintel_boxes(w):
    """The wall over each doorway as (centre x, centre z, size x, size z, bottom, top)."""
    if not w["lintels"]:
        return []
    out = []
    for a, b in w["gaps"]:
        mid, span = (a + b) / 2, b - a
        if w["axis"] == "x":
            out.append((mid, w["at"], span, w["thickness"], LINTEL, w["height"]))
        else:
            out.append((w["at"], mid, w["thickness"], span, LINTEL, w["height"]))
    return out


def wall_boxes(w):
    """The wall's solid pieces as (centre x, centre z, size x, size z)."""
    lo, hi = w["lo"], w["hi"]
    cuts = [lo]
    for a, b in sorted(w["gaps"]):
        cuts += [a, b]
    cuts.append(hi)
    out = []
    t = w["thickness"]
    for a, b in zip(cuts[0::2], cuts[1::2]):
        if b - a < 0.01:
            continue
        mid = (a + b) / 2
        if w["axis"] == "x":
            out.append((mid, w["at"], b - a + (t if a == lo or b == hi else 0), t))
        else:
            out.append((w["at"], mid, t, b - a + (t if a == lo or b == hi else 0)))
    return out


def turned_size(f):
    sx, sy, sz = f["size"]
    if round(f["yaw"]) % 180 == 90:
        return sz, sy, sx
    return sx, sy, sz


def pillars(f):
    sx, _, sz = f["size"]
    x, z = f["at"]
    return [(x + dx * (sx / 2 - PILLAR), z + dz * (sz / 2 - PILLAR)) for dx in (-1, 1) for dz in (-1, 1)]


def solid_boxes():
    """Every solid piece of the town's buildings as (name, centre (x, y, z), size (x, y, z))."""
    out = []
    for b in BUILDINGS:
        for i, w in enumerate(b["walls"]):
            for j, (x, z, sx, sz) in enumerate(wall_boxes(w)):
                out.append(("%s %s %d.%d" % (b["title"], w["kind"], i, j), (x, w["height"] / 2, z), (sx, w["height"], sz)))
            for j, (x, z, sx, sz, y0, y1) in enumerate(lintel_boxes(w)):
                out.append(("%s lintel %d.%d" % (b["title"], i, j), (x, (y0 + y1) / 2, z), (sx, y1 - y0, sz)))
        for k, (rect, h) in enumerate(b.get("solid", [])):
            x0, z0, x1, z1 = rect
            out.append(("%s block %d" % (b["title"], k), ((x0 + x1) / 2, h / 2, (z0 + z1) / 2), (x1 - x0, h, z1 - z0)))
    for place, fs in FIXTURES.items():
        for f in fs:
            x, z = f["at"]
            if f["kind"] == "canopy":
                for k, (px, pz) in enumerate(pillars(f)):
                    out.append(("%s pillar %d" % (f["name"], k), (px, f["size"][1] / 2, pz), (PILLAR, f["size"][1], PILLAR)))
                continue
            if f["kind"] == "goal":
                # Its two posts; the mouth and the net stay open.
                w, h, d = f["size"]
                across = (0, 1) if round(f["yaw"]) % 180 == 90 else (1, 0)
                for k, sgn in enumerate((-1, 1)):
                    out.append(("%s post %d" % (f["name"], k), (x + across[0] * sgn * w / 2, h / 2, z + across[1] * sgn * w / 2),
                                (0.15, h, 0.15)))
                continue
            if f["kind"] == "swings":
                w, h, d = turned_size(f)
                for k, (dx, dz) in enumerate(((-1, -1), (-1, 1), (1, -1), (1, 1))):
                    out.append(("swings leg %d" % k, (x + dx * (w / 2 - 0.1), h / 2, z + dz * (d / 2 - 0.1)), (0.12, h, 0.12)))
                continue
            if f["kind"] == "shower":
                # Glass on its two open sides: the corner it stands in is walls already.
                x0, z0 = x - 0.6, z - 0.6
                out.append(("shower glass east", (x0 + 1.2, 1.0, z0 + 0.35), (0.06, 2.0, 0.7)))
                continue
            if f["kind"] == "stage":
                sx, sy, sz = turned_size(f)
                out.append(("stage", (x, sy / 2, z), (sx, sy, sz)))
                out.append(("stage step", (x - sx / 2 - 0.3, sy / 4, z), (0.6, sy / 2, sz)))
                continue
            if f["kind"] == "barrier_line":
                continue  # the ring road's barrier is its wall
            if not f["solid"]:
                continue
            sx, sy, sz = turned_size(f)
            out.append((f["name"], (x, f["y"] + sy / 2, z), (sx, sy, sz)))
    return out


def room_spot(r, clearance=0.7):
    """The clear floor nearest the room's middle: a point a walker can stand on."""
    x0, z0, x1, z1 = r["rect"]
    mx, mz = (x0 + x1) / 2, (z0 + z1) / 2
    boxes = solid_boxes()
    best = None
    steps_x, steps_z = int((x1 - x0 - 1.6) / 0.25) + 1, int((z1 - z0 - 1.6) / 0.25) + 1
    for i in range(max(1, steps_x)):
        for j in range(max(1, steps_z)):
            x, z = x0 + 0.8 + 0.25 * i, z0 + 0.8 + 0.25 * j
            if any(abs(x - c[0]) < s[0] / 2 + clearance and abs(z - c[2]) < s[2] / 2 + clearance for _, c, s in boxes):
                continue
            d = math.hypot(x - mx, z - mz)
            if best is None or d < best[0]:
                best = (d, x, z)
    return (best[1], best[2]) if best else (mx, mz)


def occupied_rects():
    """The ground each building and place takes, for keeping the plain houses off it."""
    return [b["rect"] for b in BUILDINGS if b["name"] != "ring_road"]


def markdown():
    lines = []
    for b in BUILDINGS:
        x0, z0, x1, z1 = b["rect"]
        lines.append("### %s (place `%s`)\n" % (b["title"], b["place"]))
        lines.append("Outline x %g..%g, z %g..%g; %s.\n" % (x0, x1, z0, z1,
                     "walls solid, enterable" if b["enter"] else ("solid block" if b.get("solid") else "open ground")))
        if b["rooms"]:
            lines.append("| room | x | z | floor y |\n|---|---|---|---|")
            for r in b["rooms"]:
                rx0, rz0, rx1, rz1 = r["rect"]
                lines.append("| %s | %g..%g | %g..%g | 0 |" % (r["name"], rx0, rx1, rz0, rz1))
            lines.append("")
        if b.get("access"):
            lines.append("Way in: %s.\n" % b["access"])
        if b["doorways"]:
            lines.append("| doorway | at (x, z) | width, where |\n|---|---|---|")
            for name, (x, z), what in b["doorways"]:
                lines.append("| %s | (%g, %g) | %s |" % (name, x, z, what))
            lines.append("")
    lines.append("### Fixtures\n")
    lines.append("| place | fixture | at (x, z) | floor y | faces | solid | id | notes |\n|---|---|---|---|---|---|---|---|")
    facing = {0: "north", 90: "east", 180: "south", -90: "west", 270: "west"}
    for place, fs in FIXTURES.items():
        for f in fs:
            solid = {"canopy": "pillars", "goal": "posts", "swings": "legs", "shower": "glass side"}.get(f["kind"], "yes" if f["solid"] or f["kind"] in ("stage", "barrier_line") else "no")
            lines.append("| %s | %s | (%g, %g) | %g | %s | %s | %s | %s |" % (
                place, f["name"], f["at"][0], f["at"][1], f["y"], facing.get(f["yaw"], "%g" % f["yaw"]), solid,
                "`%s`" % f["id"] if f["id"] else "", f["note"]))
    return "\n".join(lines)


if __name__ == "__main__":
    print(markdown())
