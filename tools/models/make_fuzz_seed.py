#!/usr/bin/env python3
"""Writes the model reader's fuzz seed: the smallest file that has every part
the reader and the pose sampler handle (a mesh with indices, a skin of two
joints with inverse bind matrices, a linear translation and a step rotation),
so the fuzzer starts from a file that reaches all of them.

    python3 tools/models/make_fuzz_seed.py   # writes fuzz/corpus/model_reader/skinned_triangle.glb
"""
import json
import os
import struct

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "fuzz", "corpus", "model_reader", "skinned_triangle.glb")

identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
parts = [
    ("positions", struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)),
    ("indices", struct.pack("<3H", 0, 1, 2) + b"\0\0"),
    ("joints", struct.pack("<12B", 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0)),
    ("weights", struct.pack("<12f", 0.5, 0.5, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)),
    ("inverse_binds", struct.pack("<32f", *(identity + identity))),
    ("times", struct.pack("<2f", 0, 1)),
    ("translations", struct.pack("<6f", 0, 0, 0, 0, 1, 0)),
    ("rotations", struct.pack("<8f", 0, 0, 0, 1, 0, 0.7071, 0, 0.7071)),
]
blob, views = b"", {}
for name, data in parts:
    views[name] = (len(blob), len(data))
    blob += data

def view(name):
    return list(views).index(name)

doc = {
    "asset": {"version": "2.0"},
    "scene": 0,
    "scenes": [{"nodes": [0, 2]}],
    "nodes": [{"name": "root", "children": [1]}, {"name": "tip", "translation": [0, 1, 0]},
              {"name": "body", "mesh": 0, "skin": 0}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 2, "WEIGHTS_0": 3}, "indices": 1,
                                "material": 0}]}],
    "materials": [{"name": "skin", "pbrMetallicRoughness": {"baseColorFactor": [0.9, 0.6, 0.4, 1]}}],
    "skins": [{"joints": [0, 1], "inverseBindMatrices": 4}],
    "animations": [{"name": "wave", "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}},
                                                  {"sampler": 1, "target": {"node": 0, "path": "rotation"}}],
                    "samplers": [{"input": 5, "output": 6, "interpolation": "LINEAR"},
                                 {"input": 5, "output": 7, "interpolation": "STEP"}]}],
    "buffers": [{"byteLength": len(blob)}],
    "bufferViews": [{"buffer": 0, "byteOffset": views[n][0], "byteLength": views[n][1]} for n, _ in parts],
    "accessors": [
        {"bufferView": view("positions"), "componentType": 5126, "count": 3, "type": "VEC3",
         "min": [0, 0, 0], "max": [1, 1, 0]},
        {"bufferView": view("indices"), "componentType": 5123, "count": 3, "type": "SCALAR"},
        {"bufferView": view("joints"), "componentType": 5121, "count": 3, "type": "VEC4"},
        {"bufferView": view("weights"), "componentType": 5126, "count": 3, "type": "VEC4"},
        {"bufferView": view("inverse_binds"), "componentType": 5126, "count": 2, "type": "MAT4"},
        {"bufferView": view("times"), "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
        {"bufferView": view("translations"), "componentType": 5126, "count": 2, "type": "VEC3"},
        {"bufferView": view("rotations"), "componentType": 5126, "count": 2, "type": "VEC4"},
    ],
}
text = json.dumps(doc, separators=(",", ":")).encode()
text += b" " * (-len(text) % 4)
blob += b"\0" * (-len(blob) % 4)
body = struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(blob), b"BIN\0") + blob
os.makedirs(os.path.dirname(OUT), exist_ok=True)
with open(OUT, "wb") as f:
    f.write(struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body)
print(OUT, 12 + len(body), "bytes")
