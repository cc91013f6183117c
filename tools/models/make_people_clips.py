"""Writes the clip files of the people's clips (assets/animation/people/NAME.json)
and the Gallery's state machine that plays them all in turn
(assets/animators/gallery_person.json), from the same table the models
are made from, so a clip's length and looping match its model clip.

    python3 tools/models/make_people_clips.py ASSETS_DIR
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from people_clips import CLIPS, FPS  # noqa: E402


def main():
    assets = sys.argv[1]
    folder = os.path.join(assets, "animation", "people")
    os.makedirs(folder, exist_ok=True)
    for name, clip in CLIPS.items():
        length = max(clip["keys"][-1][0] / FPS, 1.0 / FPS)
        doc = {"kind": "clip", "comment": "A people clip; its motion is in the people's models.",
               "length": round(length, 4), "loop": clip["loop"]}
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")
    names = list(CLIPS)
    states = [{"name": n, "clip": "clip:people/" + n} for n in names]
    transitions = [{"from": a, "to": b, "exitTime": 2.0 if CLIPS[a]["loop"] else 1.0, "duration": 0.25}
                   for a, b in zip(names, names[1:] + names[:1])]
    doc = {"kind": "animator", "comment": "The Gallery: every people clip in turn, looping ones twice through.",
           "layers": [{"name": "Base", "default": names[0], "states": states, "transitions": transitions}]}
    with open(os.path.join(assets, "animators", "gallery_person.json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


main()
