#!/usr/bin/env python3
"""Draws the game's tile sheets and object sprites as small pixel art.

Writes, from the repository root:
  game/Assets/Sprites/<Sheet>.png and <Sheet>.json  (the grid sidecar: "Columns", "Rows")
  game/Data/Meshes/Mesh<C>x<R>.json                  (one frame quad per grid shape used)
  tools/map/tilesets/<Sheet>.tsx                     (the map editor's view of the same grid)

Every sheet is drawn from a fixed seed, so running this again gives the same bytes.
Sheets that the map joins up (path, shore, stone) are drawn for every combination of
their four neighbours: frame index = N*1 + E*2 + S*4 + W*8, a bit set where the
neighbour is of the same kind.
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png import Canvas, write_png  # noqa: E402
from content import write_json, write_tileset  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SPRITES = os.path.join(ROOT, "game", "Assets", "Sprites")
MESHES = os.path.join(ROOT, "game", "Data", "Meshes")
TILESETS = os.path.join(ROOT, "tools", "map", "tilesets")

N, E, S, W = 1, 2, 4, 8
T = 16  # tile size in pixels

GRASS = (96, 164, 72)
GRASS_LIGHT = (114, 180, 84)
GRASS_DARK = (80, 146, 62)
GRASS_DEEP = (56, 116, 48)
DIRT = (178, 142, 94)
DIRT_LIGHT = (194, 160, 110)
DIRT_DARK = (152, 118, 78)
PEBBLE = (208, 198, 178)
WATER = (64, 124, 196)
WATER_DARK = (52, 106, 176)
WATER_LIGHT = (150, 198, 236)
SAND = (214, 194, 138)
SAND_DARK = (190, 168, 116)
FOAM = (214, 234, 244, 170)
STONE_MORTAR = (92, 92, 98)
STONE_EDGE = (58, 58, 66)
STONE_HIGHLIGHT = (204, 204, 198)
WOOD = (150, 100, 60)
WOOD_DARK = (112, 74, 44)
WOOD_LIGHT = (176, 126, 80)
BARK = (110, 74, 46)
LEAF = (70, 140, 58)
LEAF_LIGHT = (104, 176, 76)
LEAF_DARK = (44, 100, 44)
SHADOW = (0, 0, 0, 70)


def pick(rng, choices):
    """choices: [(weight, colour)]"""
    total = sum(w for w, _ in choices)
    r = rng.random() * total
    for w, c in choices:
        r -= w
        if r <= 0:
            return c
    return choices[-1][1]


def noise_fill(c, rng, choices):
    for y in range(c.height):
        for x in range(c.width):
            c.set(x, y, pick(rng, choices))


def disc(c, cx, cy, rx, ry, color, blend=False):
    for y in range(c.height):
        for x in range(c.width):
            if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0:
                (c.blend if blend else c.set)(x, y, color)


def edge_depths(rng, base, spread):
    """A ragged edge: one depth per pixel along a side, never jumping more than one."""
    out, d = [], base
    for _ in range(T):
        d = max(base - spread, min(base + spread, d + rng.choice((-1, 0, 0, 1))))
        out.append(d)
    return out


def side_distance(x, y, side):
    return {N: y, S: T - 1 - y, W: x, E: T - 1 - x}[side]


def side_position(x, y, side):
    return x if side in (N, S) else y


# --- ground ----------------------------------------------------------------------------------

GRASS_NOISE = [(70, GRASS), (15, GRASS_LIGHT), (15, GRASS_DARK)]


def grass_tile(i, rng):
    c = Canvas(T, T)
    noise_fill(c, rng, GRASS_NOISE)
    if 4 <= i < 8:          # tufts
        for _ in range(3):
            x, y = rng.randrange(1, T - 2), rng.randrange(3, T - 1)
            c.set(x, y, GRASS_DEEP)
            c.set(x + 1, y - 1, GRASS_DEEP)
            c.set(x - 1, y - 1, GRASS_DEEP)
            c.set(x + 1, y - 2, GRASS_LIGHT)
    elif 8 <= i < 12:       # a few tiny flowers
        for _ in range(2):
            x, y = rng.randrange(1, T - 1), rng.randrange(1, T - 1)
            c.set(x, y, rng.choice([(240, 240, 230), (246, 220, 90)]))
    elif i >= 12:           # clover and specks of soil
        for _ in range(4):
            x, y = rng.randrange(0, T - 1), rng.randrange(0, T - 1)
            c.set(x, y, GRASS_DEEP)
            c.set(x + 1, y, GRASS_LIGHT if rng.random() < 0.5 else DIRT_DARK)
    return c


def path_tile(mask, rng):
    c = Canvas(T, T)
    noise_fill(c, rng, [(70, DIRT), (16, DIRT_LIGHT), (12, DIRT_DARK), (2, PEBBLE)])
    for side in (N, E, S, W):
        if mask & side:
            continue
        depths = edge_depths(rng, 2, 1)
        for y in range(T):
            for x in range(T):
                d = side_distance(x, y, side)
                limit = depths[side_position(x, y, side)]
                if d < limit:
                    c.set(x, y, pick(rng, GRASS_NOISE))
                elif d == limit:
                    c.set(x, y, DIRT_DARK)
    return c


def water_tile(i, rng):
    c = Canvas(T, T)
    noise_fill(c, rng, [(80, WATER), (20, WATER_DARK)])
    for _ in range(2 + i % 2):
        x, y, n = rng.randrange(0, T - 4), rng.randrange(1, T - 1), rng.randrange(2, 5)
        for k in range(n):
            c.set(x + k, y, WATER_LIGHT)
    return c


def shore_tile(mask, rng):
    """Drawn over water, still: banks stay crisp while the water under them moves."""
    c = Canvas(T, T)
    open_sides = [s for s in (N, E, S, W) if not mask & s]
    for side in open_sides:
        depths = edge_depths(rng, 3, 1)
        for y in range(T):
            for x in range(T):
                d = side_distance(x, y, side)
                limit = depths[side_position(x, y, side)]
                if d == 0:
                    c.set(x, y, GRASS_DARK)
                elif d < limit:
                    c.set(x, y, SAND if rng.random() < 0.8 else SAND_DARK)
                elif d == limit and c.get(x, y)[3] == 0:
                    c.set(x, y, FOAM)
    return c


def stone_tile(mask, rng):
    c = Canvas(T, T)
    c.pixels = [list((*STONE_MORTAR, 255)) for _ in range(T * T)]
    for row in range(4):
        y0 = row * 4
        x = -rng.randrange(0, 6) if row % 2 else -rng.randrange(3, 8)
        while x < T:
            w = rng.randrange(5, 9)
            shade = rng.randrange(142, 180)
            for yy in range(y0, y0 + 3):
                for xx in range(x, x + w - 1):
                    if 0 <= xx < T:
                        v = shade + (10 if yy == y0 else 0) + rng.randrange(-6, 7)
                        c.set(xx, yy, (v, v, v - 4))
            x += w
    if not mask & N:
        for x in range(T):
            c.set(x, 1, STONE_HIGHLIGHT)
    if not mask & S:        # the face under the wall top reads as height
        for y in range(T - 4, T):
            for x in range(T):
                r, g, b, _ = c.get(x, y)
                c.set(x, y, (r * 2 // 3, g * 2 // 3, b * 2 // 3))
    for side in (N, E, S, W):
        if not mask & side:
            for y in range(T):
                for x in range(T):
                    if side_distance(x, y, side) == 0:
                        c.set(x, y, STONE_EDGE)
    return c


# --- decorations -----------------------------------------------------------------------------

def flowers(c, rng, petal, count=3):
    for _ in range(count):
        x, y = rng.randrange(3, T - 3), rng.randrange(3, T - 4)
        for yy in range(y + 1, min(T, y + 4)):
            c.set(x, yy, GRASS_DEEP)
        for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0)):
            c.set(x + dx, y + dy, petal)
        c.set(x, y, (250, 214, 70))


def blades(c, rng, color_tip, count):
    for _ in range(count):
        x, h = rng.randrange(1, T - 1), rng.randrange(4, 9)
        lean = rng.choice((-1, 0, 1))
        for k in range(h):
            c.set(x + (lean if k > h // 2 else 0), T - 2 - k, GRASS_DEEP if k < h - 2 else color_tip)


def decor_tile(i, rng):
    c = Canvas(T, T)
    if i == 0:
        flowers(c, rng, (222, 60, 60))
    elif i == 1:
        flowers(c, rng, (250, 220, 80))
    elif i == 2:
        flowers(c, rng, (244, 244, 240))
    elif i == 3:
        flowers(c, rng, (132, 110, 230))
    elif i in (4, 5):
        blades(c, rng, GRASS_LIGHT, 7 if i == 4 else 10)
    elif i == 6:
        for _ in range(4):
            x, y = rng.randrange(2, T - 3), rng.randrange(3, T - 3)
            c.set(x, y, PEBBLE)
            c.set(x + 1, y, (170, 164, 150))
            c.set(x, y + 1, (150, 144, 132))
            c.set(x + 1, y + 1, (120, 116, 108))
    elif i == 7:
        for x, y in ((5, 9), (10, 11)):
            for dx in range(-2, 3):
                c.set(x + dx, y, (200, 50, 40))
            for dx in range(-1, 2):
                c.set(x + dx, y - 1, (200, 50, 40))
            c.set(x - 1, y, (250, 250, 250))
            c.set(x, y + 1, (236, 224, 200))
            c.set(x, y + 2, (236, 224, 200))
    elif i in (8, 9):
        disc(c, 8, 8, 5.5, 4.5, (60, 150, 70))
        for k in range(4):
            c.set(8 + k, 8 - k // 2, (0, 0, 0, 0))
        disc(c, 7, 9, 3, 2, (82, 172, 86))
        if i == 9:
            disc(c, 6, 7, 2, 2, (244, 150, 190))
            c.set(6, 7, (250, 230, 120))
    elif i in (10, 11):     # bridge planks; 10 crosses running east-west, 11 north-south
        for y in range(T):
            for x in range(T):
                a, b = (x, y) if i == 10 else (y, x)
                if b < 2 or b > T - 3:
                    color = WOOD_DARK
                elif a % 4 == 3:
                    color = WOOD_DARK
                else:
                    color = WOOD_LIGHT if a % 4 == 0 else WOOD
                c.set(x, y, color)
        for a in (1, 5, 9, 13):
            x, y = (a, 3) if i == 10 else (3, a)
            c.set(x, y, (70, 50, 36))
    elif i == 12:           # reeds
        for x in (3, 6, 9, 12):
            h = rng.randrange(6, 11)
            for k in range(h):
                c.set(x, T - 1 - k, (96, 140, 60))
            c.set(x, T - h, (120, 78, 44))
            c.set(x, T - h - 1, (120, 78, 44))
    elif i == 13:           # fallen leaves
        for _ in range(6):
            x, y = rng.randrange(1, T - 2), rng.randrange(1, T - 2)
            color = rng.choice([(214, 130, 50), (190, 84, 40), (230, 180, 70)])
            c.set(x, y, color)
            c.set(x + 1, y, color)
    elif i == 14:           # fern
        for k in range(8):
            c.set(8, T - 2 - k, GRASS_DEEP)
            if k % 2:
                c.set(7 - k // 2, T - 3 - k, LEAF_LIGHT)
                c.set(9 + k // 2, T - 3 - k, LEAF_LIGHT)
    # 15 stays empty, free for later use
    return c


def collision_tile(_, __):
    c = Canvas(T, T, (220, 40, 40, 90))
    for k in range(T):
        c.set(k, k, (220, 40, 40, 200))
        c.set(T - 1 - k, k, (220, 40, 40, 200))
    return c


# --- placed objects ---------------------------------------------------------------------------

def tree(i, rng):
    c = Canvas(32, 32)
    disc(c, 16, 29, 10, 2.5, SHADOW, blend=True)
    for y in range(20, 30):
        for x in range(14, 18):
            c.set(x, y, BARK if x < 17 else WOOD_DARK)
    if i == 0:      # broad-leaved
        disc(c, 16, 13, 12.5, 11, LEAF_DARK)
        disc(c, 15, 12, 11, 9.5, LEAF)
        for _ in range(14):
            x, y = rng.randrange(7, 24), rng.randrange(4, 20)
            if c.get(x, y)[3]:
                disc(c, x, y, 2, 1.5, LEAF_LIGHT if y < 12 else LEAF_DARK)
        disc(c, 11, 8, 3, 2, LEAF_LIGHT)
    else:           # conifer
        for tier, (top, bottom, half) in enumerate(((1, 10, 6), (6, 17, 9), (12, 24, 12))):
            for y in range(top, bottom):
                w = half * (y - top + 1) / (bottom - top)
                for x in range(32):
                    if abs(x + 0.5 - 16) <= w:
                        c.set(x, y, (40, 104, 66) if x >= 16 else (54, 128, 80))
            for x in range(32):
                if c.get(x, bottom - 1)[3]:
                    c.set(x, bottom - 1, (30, 80, 52))
    return c


def prop(i, rng):
    c = Canvas(T, T)
    if i == 0:      # rock
        disc(c, 8, 13.5, 7, 2, SHADOW, blend=True)
        disc(c, 8, 10, 6.5, 4.8, (110, 110, 116))
        disc(c, 7.5, 9, 5.5, 3.8, (150, 150, 154))
        disc(c, 6, 7.5, 2.5, 1.5, (186, 186, 186))
    elif i == 1:    # bush
        disc(c, 8, 14, 7, 1.8, SHADOW, blend=True)
        disc(c, 8, 9, 7.2, 5.8, LEAF_DARK)
        disc(c, 7.5, 8.5, 6, 4.8, LEAF)
        for _ in range(5):
            x, y = rng.randrange(4, 12), rng.randrange(5, 12)
            c.set(x, y, LEAF_LIGHT)
        for x, y in ((5, 10), (10, 7), (11, 11)):
            c.set(x, y, (200, 40, 60))
    elif i == 2:    # signpost
        disc(c, 8, 15, 3, 1, SHADOW, blend=True)
        for y in range(9, 16):
            c.set(7, y, WOOD)
            c.set(8, y, WOOD_DARK)
        for y in range(2, 10):
            for x in range(2, 14):
                edge = y in (2, 9) or x in (2, 13)
                c.set(x, y, WOOD_DARK if edge else WOOD_LIGHT)
        for y, (a, b) in ((4, (4, 11)), (6, (4, 9))):
            for x in range(a, b):
                c.set(x, y, (90, 60, 36))
    elif i == 3:    # tree stump
        disc(c, 8, 14, 6.5, 1.8, SHADOW, blend=True)
        for y in range(8, 14):
            for x in range(3, 13):
                c.set(x, y, BARK if x < 10 else WOOD_DARK)
        disc(c, 8, 8, 5, 2.5, (196, 150, 96))
        disc(c, 8, 8, 2.5, 1.2, (166, 118, 70))
    return c



# name: (frame width, frame height, columns, rows, draw(frame, rng))
SHEETS = {
    "Grass":     (T, T, 4, 4, grass_tile),
    "Path":      (T, T, 4, 4, path_tile),
    "Water":     (T, T, 2, 2, water_tile),
    "Shore":     (T, T, 4, 4, shore_tile),
    "Decor":     (T, T, 4, 4, decor_tile),
    "Stone":     (T, T, 4, 4, stone_tile),
    "Collision": (T, T, 1, 1, collision_tile),
    "Trees":     (32, 32, 2, 1, tree),
    "Props":     (T, T, 4, 1, prop),
}


def draw_sheet(name):
    fw, fh, cols, rows, draw = SHEETS[name]
    sheet = Canvas(fw * cols, fh * rows)
    for i in range(cols * rows):
        # Seeded per frame: changing one frame's art leaves the others as they were.
        frame = draw(i, random.Random(f"{name}:{i}"))
        sheet.paste(frame, (i % cols) * fw, (i // cols) * fh)
    return sheet




def main():
    for folder in (SPRITES, MESHES, TILESETS):
        os.makedirs(folder, exist_ok=True)
    shapes = set()
    for name, (fw, fh, cols, rows, _) in SHEETS.items():
        write_png(os.path.join(SPRITES, name + ".png"), draw_sheet(name))
        write_json(os.path.join(SPRITES, name + ".json"), {"Columns": cols, "Rows": rows})
        write_tileset(name, fw, fh, cols, rows)
        shapes.add((cols, rows))
    for cols, rows in sorted(shapes):
        write_json(os.path.join(MESHES, f"Mesh{cols}x{rows}.json"), {"Columns": cols, "Rows": rows})
    print(f"{len(SHEETS)} sheets, {len(shapes)} meshes")


if __name__ == "__main__":
    main()
