"""Writes the scorpion's clip files (assets/animation/enemies/NAME.json): the
lengths and looping of the clips in model:creatures/scorpion, for the
clip-list animation that plays them by name.

    python3 tools/models/make_enemy_clips.py ASSETS_DIR
"""

import json
import os
import sys

CLIPS = {"Scorpion_idle": (2.0, True), "Scorpion_walk": (1.0, True), "Scorpion_run": (0.5, True),
         "Scorpion_attack": (1.0, False), "Scorpion_hit": (0.5, False), "Scorpion_jump": (0.6667, False),
         "Scorpion_die": (0.8, False)}

folder = os.path.join(sys.argv[1], "animation", "enemies")
os.makedirs(folder, exist_ok=True)
for name, (length, loop) in CLIPS.items():
    with open(os.path.join(folder, name + ".json"), "w") as f:
        json.dump({"kind": "clip", "comment": "A scorpion clip; its motion is in model:creatures/scorpion.",
                   "length": length, "loop": loop}, f, indent=1)
        f.write("\n")
