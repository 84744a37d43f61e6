#!/usr/bin/env python3
"""Writes game/Data/GroundTypes.json: the kind of ground of every frame of the sheets the map paints on
its "Ground" layer, which the footsteps follow.

The frames are those drawn by tools/tiles/make_tiles.py: Grass frames 8 to 11 carry tiny flowers, the
rest is grass; every Path frame is dirt, its grassy edges included (the path is what the feet meet).
Frames not listed are Invalid to the game. Change this table with the art, then run this again.
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "game", "Data", "GroundTypes.json")

SHEETS = {
    "Grass.png": ["Grass"] * 8 + ["Flower"] * 4 + ["Grass"] * 4,
    "Path.png": ["Dirt"] * 16,
}


def main():
    files = [{"Filename": sheet, "Tiles": [{"Index": i, "Type": kind} for i, kind in enumerate(kinds)]}
             for sheet, kinds in SHEETS.items()]
    # One tile a line, so a change of kind reads as a one-line difference.
    lines = []
    for entry in files:
        tiles = ",\n".join("      " + json.dumps(tile) for tile in entry["Tiles"])
        lines.append(f'    {{"Filename": {json.dumps(entry["Filename"])}, "Tiles": [\n{tiles}\n    ]}}')
    with open(OUT, "w") as f:
        f.write('{\n  "Files": [\n' + ",\n".join(lines) + "\n  ]\n}\n")
    print("wrote", os.path.relpath(OUT, ROOT))


if __name__ == "__main__":
    main()
