#!/usr/bin/env python3
"""Makes the developer test scenes' texture: a 16x16 checker of two blues with a yellow corner, so a
hand-drawn textured mesh shows its orientation. Writes game/Assets/Sprites/TestTexture.png and its sidecar.
"""
import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "tiles"))
from png import Canvas, write_png  # noqa: E402

SIZE = 16
DARK = (40, 70, 160, 255)
LIGHT = (90, 150, 230, 255)
CORNER = (240, 210, 60, 255)  # top-left: which way is up


def main():
    canvas = Canvas(SIZE, SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            colour = DARK if (x // 4 + y // 4) % 2 == 0 else LIGHT
            if x < 4 and y < 4:
                colour = CORNER
            canvas.set(x, y, colour)
    sprites = os.path.join(ROOT, "game", "Assets", "Sprites")
    write_png(os.path.join(sprites, "TestTexture.png"), canvas)
    with open(os.path.join(sprites, "TestTexture.json"), "w") as sidecar:
        json.dump({"Columns": 1, "Rows": 1}, sidecar, indent=2)
        sidecar.write("\n")


if __name__ == "__main__":
    main()
