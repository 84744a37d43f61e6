#!/usr/bin/env python3
"""Draws the gathered and crafted item icons, and the workbench they are crafted at.

Writes, from the repository root:
  game/Assets/Sprites/<Name>.png and <Name>.json  (the grid sidecar: one frame)
  tools/map/tilesets/Workbench.tsx                (so the map editor can place the workbench)

  ItemWood.png    a short log with its rings showing        (16x16)
  ItemStone.png   a grey stone                              (16x16)
  ItemBerry.png   three red berries on a leaf               (16x16)
  ItemHammer.png  the workbench's product: a stone-headed hammer (16x16)
  ItemMushroom.png a red-capped mushroom (the developer scene hands these out) (16x16)
  Workbench.png   a plank table with a saw and a log on it  (16x16)

Colours follow tools/tiles/make_tiles.py so the icons sit with the props. Everything is
computed, no randomness: running this again gives the same bytes.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tiles"))
from png import Canvas, write_png  # noqa: E402
from content import write_tileset  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SPRITES = os.path.join(ROOT, "game", "Assets", "Sprites")
TILESETS = os.path.join(ROOT, "tools", "map", "tilesets")

WOOD = (150, 100, 60)
WOOD_DARK = (112, 74, 44)
WOOD_LIGHT = (176, 126, 80)
RING = (214, 176, 118)
STONE = (150, 150, 156)
STONE_LIGHT = (196, 196, 200)
STONE_DARK = (96, 96, 104)
LEAF = (70, 140, 58)
LEAF_DARK = (44, 100, 44)
BERRY = (196, 40, 52)
BERRY_DARK = (140, 24, 40)
BERRY_SHINE = (250, 170, 170)
METAL = (186, 190, 196)
STEM = (232, 222, 196)
STEM_DARK = (190, 176, 146)
OUTLINE = (40, 30, 24)
SHADOW = (0, 0, 0, 70)


def disc(c, cx, cy, rx, ry, color):
    for y in range(c.height):
        for x in range(c.width):
            if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0:
                c.set(x, y, color)


def rect(c, x0, y0, x1, y1, color):
    for y in range(y0, y1):
        for x in range(x0, x1):
            c.set(x, y, color)


def wood():
    c = Canvas(16, 16)
    disc(c, 8, 13.5, 6.5, 1.5, SHADOW)
    # The log lies across; its cut end faces the viewer on the right.
    rect(c, 2, 6, 11, 12, WOOD)
    rect(c, 2, 6, 11, 7, WOOD_LIGHT)
    rect(c, 2, 11, 11, 12, WOOD_DARK)
    for x in (4, 7, 9):
        c.set(x, 8, WOOD_DARK)
        c.set(x + 1, 9, WOOD_DARK)
    disc(c, 11.5, 9, 3, 3.5, WOOD_DARK)
    disc(c, 11.5, 9, 2.3, 2.8, RING)
    disc(c, 11.5, 9, 1.2, 1.5, WOOD_LIGHT)
    c.set(11, 8, WOOD)
    return c


def stone():
    c = Canvas(16, 16)
    disc(c, 8, 13, 6, 1.6, SHADOW)
    disc(c, 8, 9, 6, 4.5, STONE_DARK)
    disc(c, 8, 8.6, 5.3, 3.9, STONE)
    disc(c, 6.5, 7, 2.5, 1.6, STONE_LIGHT)
    c.set(10, 10, STONE_DARK)
    c.set(11, 9, STONE_DARK)
    return c


def berry():
    c = Canvas(16, 16)
    disc(c, 8, 13.5, 5, 1.3, SHADOW)
    # A leaf behind the berries, pointing up and right.
    for i in range(7):
        disc(c, 9 + i * 0.6, 6 - i * 0.6, 2.2 - i * 0.25, 1.6, LEAF)
    c.set(11, 4, LEAF_DARK)
    c.set(12, 3, LEAF_DARK)
    for cx, cy in ((5.5, 10), (10.5, 10.5), (8, 7.5)):
        disc(c, cx, cy, 2.8, 2.8, BERRY_DARK)
        disc(c, cx - 0.3, cy - 0.3, 2.2, 2.2, BERRY)
        c.set(int(cx) - 1, int(cy) - 1, BERRY_SHINE)
    return c


def hammer():
    c = Canvas(16, 16)
    disc(c, 8, 14, 6, 1.2, SHADOW)
    # Handle on the diagonal from bottom-left to the head at the top right.
    for i in range(9):
        c.set(3 + i, 13 - i, WOOD)
        c.set(4 + i, 13 - i, WOOD_DARK)
    # A stone head bound to the handle.
    for i in range(4):
        rect(c, 8 + i, 1 + i, 12 + i, 5 + i, STONE)
    for i in range(4):
        c.set(8 + i, 1 + i, STONE_LIGHT)
        c.set(11 + i, 4 + i, STONE_DARK)
    rect(c, 10, 4, 12, 6, WOOD_LIGHT)
    return c


def mushroom():
    c = Canvas(16, 16)
    disc(c, 8, 14, 5, 1.2, SHADOW)
    # A pale stem under a domed red cap with white spots.
    rect(c, 6, 8, 10, 14, STEM)
    rect(c, 9, 8, 10, 14, STEM_DARK)
    for y in range(3, 9):
        for x in range(16):
            if ((x + 0.5 - 8) / 6.5) ** 2 + ((y + 0.5 - 9) / 6) ** 2 <= 1.0:
                c.set(x, y, BERRY)
    rect(c, 2, 8, 14, 9, BERRY_DARK)
    for x, y in ((5, 5), (9, 4), (11, 6), (7, 7)):
        c.set(x, y, STEM)
    return c


def workbench():
    c = Canvas(16, 16)
    rect(c, 1, 14, 15, 16, SHADOW)
    # Legs, then the top with its plank seams.
    for x in (2, 12):
        rect(c, x, 9, x + 2, 15, WOOD_DARK)
    rect(c, 1, 7, 15, 10, WOOD)
    rect(c, 1, 7, 15, 8, WOOD_LIGHT)
    rect(c, 1, 9, 15, 10, WOOD_DARK)
    c.set(5, 8, WOOD_DARK)
    c.set(10, 8, WOOD_DARK)
    # A log and a saw lying on it.
    rect(c, 2, 4, 7, 7, WOOD)
    rect(c, 2, 4, 7, 5, WOOD_LIGHT)
    disc(c, 7, 5.5, 1.5, 1.5, RING)
    rect(c, 9, 5, 14, 7, METAL)
    for x in range(9, 14, 2):
        c.set(x, 6, STONE_DARK)
    rect(c, 13, 3, 15, 6, WOOD_DARK)
    return c



def main():
    os.makedirs(SPRITES, exist_ok=True)
    drawings = (("ItemWood", wood), ("ItemStone", stone), ("ItemBerry", berry), ("ItemHammer", hammer),
                ("ItemMushroom", mushroom), ("Workbench", workbench))
    for name, draw in drawings:
        write_png(os.path.join(SPRITES, name + ".png"), draw())
        with open(os.path.join(SPRITES, name + ".json"), "w") as f:
            json.dump({"Columns": 1, "Rows": 1}, f, indent=2)
            f.write("\n")
        print("wrote", name)
    write_tileset("Workbench", 16, 16, 1, 1)


if __name__ == "__main__":
    main()
