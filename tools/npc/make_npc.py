#!/usr/bin/env python3
"""Draws the goal giver and the guide arrow as small pixel art.

Writes, from the repository root:
  game/Assets/Sprites/Elder.png and Elder.json            (one 16 x 16 frame)
  game/Assets/Sprites/GuideArrow.png and GuideArrow.json  (one 16 x 16 frame, pointing right)
  tools/map/tilesets/Elder.tsx                            (the map editor's view of the sheet,
                                                           for the Elder template)

The arrow points along +x: the guide turns it towards the goal from there.
Running this again gives the same bytes.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tiles"))
from png import Canvas, write_png  # noqa: E402
from content import write_json, write_tileset  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SPRITES = os.path.join(ROOT, "game", "Assets", "Sprites")
TILESETS = os.path.join(ROOT, "tools", "map", "tilesets")
T = 16

PALETTE = {
    "o": (44, 34, 38),      # outline
    "w": (226, 224, 214),   # white hair and beard
    "W": (176, 172, 164),   # hair in shade
    "s": (236, 190, 150),   # skin
    "e": (44, 34, 38),      # eye
    "g": (92, 138, 78),     # robe
    "G": (64, 102, 58),     # robe in shade
    "y": (214, 178, 84),    # sash
    "f": (132, 92, 56),     # staff
    "F": (96, 64, 38),      # staff in shade
    "k": (70, 48, 34),      # shoes
}
SHADOW = (0, 0, 0, 64)

# Facing the viewer, staff in the right hand (the picture's left).
ELDER = [
    "..ff............",
    ".offo...oooo....",
    "..Ff...owwwwo...",
    "..fF..owwwwwwo..",
    "..Ff..oswswswo..",
    "..fF..osesesWo..",
    "..Ff..owsssswo..",
    "..fF.oowwwwwwoo.",
    "..Ff.ogowwwwogo.",
    "..fFogggowwogggo",
    "..FfsoggyyyyggGo",
    "..fF.oggggggGGo.",
    "..Ff.oggggggGGo.",
    "..fF.ogggggGGGo.",
    "..Ff..okko.kko..",
    "..oo...ooo.ooo..",
]


def elder_sheet():
    c = Canvas(T, T)
    # A soft shadow under the feet, as under every walker.
    for y in (14, 15):
        for x in range(4, 14):
            if y == 15 or 6 <= x <= 12:
                c.blend(x, y, SHADOW)
    for y, row in enumerate(ELDER):
        assert len(row) == T, (y, row)
        for x, key in enumerate(row):
            if key != ".":
                c.blend(x, y, PALETTE[key])
    return c


ARROW = [
    "................",
    "................",
    "........oo......",
    "........oyo.....",
    "........oyyo....",
    ".ooooooooyYyo...",
    ".oyyyyyyyyYYyo..",
    ".oyYYYYYYYYYYyo.",
    ".oyYYYYYYYYYYyo.",
    ".oyyyyyyyyYYyo..",
    ".ooooooooyYyo...",
    "........oyyo....",
    "........oyo.....",
    "........oo......",
    "................",
    "................",
]


def arrow_sheet():
    colours = {"o": (44, 34, 38), "y": (252, 226, 96), "Y": (255, 246, 190)}
    c = Canvas(T, T)
    for y, row in enumerate(ARROW):
        assert len(row) == T, (y, row)
        for x, key in enumerate(row):
            if key != ".":
                c.set(x, y, colours[key])
    return c




def main():
    os.makedirs(SPRITES, exist_ok=True)
    write_png(os.path.join(SPRITES, "Elder.png"), elder_sheet())
    write_json(os.path.join(SPRITES, "Elder.json"), {"Columns": 1, "Rows": 1})
    write_tileset("Elder", T, T, 1, 1)
    write_png(os.path.join(SPRITES, "GuideArrow.png"), arrow_sheet())
    write_json(os.path.join(SPRITES, "GuideArrow.json"), {"Columns": 1, "Rows": 1})


if __name__ == "__main__":
    main()
