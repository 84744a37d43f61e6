#!/usr/bin/env python3
"""Draws the particle sprites: small soft shapes that particle emitters tint and scale.

Writes, from the repository root:
  game/Assets/Sprites/<Name>.png and <Name>.json  (the grid sidecar: one frame)

  Raindrop.png  a thin streak, bright at the bottom and fading up its tail
  Leaf.png      a small leaf with a darker rib, for the wind
  Dot.png       a round soft dot, for dust and bursts (white: emitters tint it)

Everything is computed, no randomness: running this again gives the same bytes.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tiles"))
from png import Canvas, write_png  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SPRITES = os.path.join(ROOT, "game", "Assets", "Sprites")


def raindrop():
    canvas = Canvas(4, 16)
    for y in range(16):
        # Opaque head at the bottom, tail fading towards the top.
        a = round(255 * (0.15 + 0.85 * (y / 15) ** 1.5))
        for x, shade in ((1, (200, 220, 255)), (2, (170, 196, 240))):
            canvas.set(x, y, (*shade, a))
        if y >= 13:
            canvas.set(0, y, (150, 180, 230, a // 3))
            canvas.set(3, y, (150, 180, 230, a // 3))
    return canvas


def leaf():
    size = 8
    canvas = Canvas(size, size)
    body, rib = (150, 170, 60), (100, 118, 40)
    for y in range(size):
        for x in range(size):
            # An ellipse along the diagonal from bottom-left to top-right.
            u = (x - 3.5 + (3.5 - y)) / math.sqrt(2)
            v = (x - 3.5 - (3.5 - y)) / math.sqrt(2)
            if (u / 4.2) ** 2 + (v / 2.0) ** 2 <= 1.0:
                canvas.set(x, y, rib if abs(v) < 0.5 else body)
    canvas.set(0, 7, (90, 70, 40))  # the stem
    return canvas


def dot():
    size = 8
    canvas = Canvas(size, size)
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - 3.5, y - 3.5) / 4.0
            if d < 1.0:
                canvas.set(x, y, (255, 255, 255, round(255 * (1.0 - d * d))))
    return canvas


def main():
    os.makedirs(SPRITES, exist_ok=True)
    for name, draw in (("Raindrop", raindrop), ("Leaf", leaf), ("Dot", dot)):
        write_png(os.path.join(SPRITES, name + ".png"), draw())
        with open(os.path.join(SPRITES, name + ".json"), "w") as f:
            json.dump({"Columns": 1, "Rows": 1}, f, indent=2)
            f.write("\n")
        print("wrote", name)


if __name__ == "__main__":
    main()
